-- Vexara built-in library: package STD.ENV (VHDL-2008 and VHDL-2019).
-- Declarations only: the simulator's run-time implements every subprogram.
-- This text is part of the Vexara simulator. The block marked V19 holds the VHDL-2019
-- additions; the loader removes it when the package is analysed at VHDL-2008.

use STD.TEXTIO.all;

package ENV is

  -- Simulation control
  procedure STOP (STATUS : INTEGER);
  procedure STOP;
  procedure FINISH (STATUS : INTEGER);
  procedure FINISH;

  function RESOLUTION_LIMIT return DELAY_LENGTH;

--START-V19
  -- Date and time
  type DAYOFWEEK is (SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY);

  type TIME_RECORD is record
    microsecond : INTEGER range 0 to 999_999;
    second      : INTEGER range 0 to 61;
    minute      : INTEGER range 0 to 59;
    hour        : INTEGER range 0 to 23;
    day         : INTEGER range 1 to 31;
    month       : INTEGER range 0 to 11;
    year        : INTEGER range 1 to 4095;
    weekday     : DAYOFWEEK;
    dayofyear   : INTEGER range 0 to 365;
  end record TIME_RECORD;

  impure function LOCALTIME return TIME_RECORD;
  impure function GMTIME return TIME_RECORD;
  impure function EPOCH return REAL;

  function LOCALTIME (TIMER : REAL) return TIME_RECORD;
  function GMTIME (TIMER : REAL) return TIME_RECORD;
  function EPOCH (TREC : TIME_RECORD) return REAL;
  function LOCALTIME (TREC : TIME_RECORD) return TIME_RECORD;
  function GMTIME (TREC : TIME_RECORD) return TIME_RECORD;

  function "+" (TREC : TIME_RECORD; DELTA : REAL) return TIME_RECORD;
  function "+" (DELTA : REAL; TREC : TIME_RECORD) return TIME_RECORD;
  function "-" (TREC : TIME_RECORD; DELTA : REAL) return TIME_RECORD;
  function "-" (DELTA : REAL; TREC : TIME_RECORD) return TIME_RECORD;
  function "-" (TREC1, TREC2 : TIME_RECORD) return REAL;

  function TIME_TO_SECONDS (TIM : TIME) return REAL;
  function SECONDS_TO_TIME (REAL_TIME : REAL) return TIME;

  function TO_STRING (TREC        : TIME_RECORD;
                      FRAC_DIGITS : INTEGER range 0 to 6 := 0) return STRING;

  -- Environment variables
  impure function GETENV (Name : STRING) return STRING;
  impure function GETENV (Name : STRING) return LINE;

  -- Tool and language information
  impure function VHDL_VERSION return STRING;
  function TOOL_TYPE return STRING;
  function TOOL_VENDOR return STRING;
  function TOOL_NAME return STRING;
  function TOOL_EDITION return STRING;
  function TOOL_VERSION return STRING;

  -- Directories and files
  type DIRECTORY_ITEMS is access LINE_VECTOR;

  type DIRECTORY is record
    Name  : LINE;
    Items : DIRECTORY_ITEMS;
  end record DIRECTORY;

  type DIR_OPEN_STATUS is (STATUS_OK, STATUS_NOT_FOUND, STATUS_NO_DIRECTORY,
                           STATUS_ACCESS_DENIED, STATUS_ERROR);
  type DIR_CREATE_STATUS is (STATUS_OK, STATUS_ITEM_EXISTS, STATUS_ACCESS_DENIED,
                             STATUS_ERROR);
  type DIR_DELETE_STATUS is (STATUS_OK, STATUS_NO_DIRECTORY, STATUS_NOT_EMPTY,
                             STATUS_ACCESS_DENIED, STATUS_ERROR);
  type FILE_DELETE_STATUS is (STATUS_OK, STATUS_NO_FILE, STATUS_ACCESS_DENIED,
                              STATUS_ERROR);

  procedure DIR_OPEN (Dir    : out DIRECTORY;
                      Path   : in  STRING;
                      Status : out DIR_OPEN_STATUS);
  impure function DIR_OPEN (Dir  : out DIRECTORY;
                            Path : in  STRING) return DIR_OPEN_STATUS;
  procedure DIR_CLOSE (variable Dir : inout DIRECTORY);

  impure function DIR_ITEMEXISTS (Path : in STRING) return BOOLEAN;
  impure function DIR_ITEMISDIR (Path : in STRING) return BOOLEAN;
  impure function DIR_ITEMISFILE (Path : in STRING) return BOOLEAN;

  procedure DIR_WORKINGDIR (Path   : in  STRING;
                            Status : out DIR_OPEN_STATUS);
  impure function DIR_WORKINGDIR (Path : in STRING) return DIR_OPEN_STATUS;
  impure function DIR_WORKINGDIR return STRING;

  procedure DIR_CREATEDIR (Path   : in  STRING;
                           Status : out DIR_CREATE_STATUS);
  procedure DIR_CREATEDIR (Path    : in  STRING;
                           Parents : in  BOOLEAN;
                           Status  : out DIR_CREATE_STATUS);
  impure function DIR_CREATEDIR (Path    : in STRING;
                                 Parents : in BOOLEAN := FALSE) return DIR_CREATE_STATUS;

  procedure DIR_DELETEDIR (Path   : in  STRING;
                           Status : out DIR_DELETE_STATUS);
  procedure DIR_DELETEDIR (Path      : in  STRING;
                           Recursive : in  BOOLEAN;
                           Status    : out DIR_DELETE_STATUS);
  impure function DIR_DELETEDIR (Path      : in STRING;
                                 Recursive : in BOOLEAN := FALSE) return DIR_DELETE_STATUS;

  procedure DIR_DELETEFILE (Path   : in  STRING;
                            Status : out FILE_DELETE_STATUS);
  impure function DIR_DELETEFILE (Path : in STRING) return FILE_DELETE_STATUS;

  -- The run-time supplies the value ("/").
  constant DIR_SEPARATOR : STRING;

  -- Call paths and source locations
  type CALL_PATH_ELEMENT is record
    name      : LINE;
    file_name : LINE;
    file_path : LINE;
    file_line : POSITIVE;
  end record CALL_PATH_ELEMENT;

  type CALL_PATH_VECTOR is array (NATURAL range <>) of CALL_PATH_ELEMENT;
  type CALL_PATH_VECTOR_PTR is access CALL_PATH_VECTOR;

  impure function TO_STRING (variable Call_Path : inout CALL_PATH_VECTOR;
                             Separator          : STRING := "" & LF) return STRING;
  impure function TO_STRING (variable Call_Path : inout CALL_PATH_VECTOR_PTR;
                             Separator          : STRING := "" & LF) return STRING;

  impure function GET_CALL_PATH return CALL_PATH_VECTOR_PTR;

  impure function FILE_NAME return LINE;
  impure function FILE_NAME return STRING;
  impure function FILE_PATH return LINE;
  impure function FILE_PATH return STRING;
  impure function FILE_LINE return POSITIVE;
  impure function FILE_LINE return STRING;

  -- Assertion counting and reporting
  impure function IsVhdlAssertFailed return BOOLEAN;
  impure function IsVhdlAssertFailed (Level : SEVERITY_LEVEL) return BOOLEAN;

  impure function GetVhdlAssertCount return NATURAL;
  impure function GetVhdlAssertCount (Level : SEVERITY_LEVEL) return NATURAL;

  procedure ClearVhdlAssert;

  procedure SetVhdlAssertEnable (Enable : BOOLEAN := TRUE);
  procedure SetVhdlAssertEnable (Level  : SEVERITY_LEVEL := NOTE;
                                 Enable : BOOLEAN := TRUE);
  impure function GetVhdlAssertEnable (Level : SEVERITY_LEVEL := NOTE) return BOOLEAN;

  procedure SetVhdlAssertFormat (Level  : SEVERITY_LEVEL;
                                 Format : STRING);
  procedure SetVhdlAssertFormat (Level  : SEVERITY_LEVEL;
                                 Format : STRING;
                                 Valid  : out BOOLEAN);
  impure function GetVhdlAssertFormat (Level : SEVERITY_LEVEL) return STRING;

  procedure SetVhdlReadSeverity (Level : SEVERITY_LEVEL := FAILURE);
  impure function GetVhdlReadSeverity return SEVERITY_LEVEL;

  -- PSL directive status
  impure function PslAssertFailed return BOOLEAN;
  impure function PslIsCovered return BOOLEAN;
  procedure SetPslCoverAssert (Enable : BOOLEAN := TRUE);
  impure function GetPslCoverAssert return BOOLEAN;
  impure function PslIsAssertCovered return BOOLEAN;
  procedure ClearPslState;
--END-V19

end package ENV;

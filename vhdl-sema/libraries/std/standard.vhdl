-- Package STANDARD of library STD, as built into Vexara.
--
-- Written for Vexara from the interface of the VHDL-2019 package STANDARD.
-- The ranges marked implementation_defined are chosen by the analyser:
-- INTEGER is 32-bit before VHDL-2019 and 64-bit at VHDL-2019, REAL is the
-- IEEE 754 double, TIME counts femtoseconds in 64 bits. The operations that
-- each type declares implicitly are listed in comments; the analyser
-- declares them itself. Names new in VHDL-2008 and VHDL-2019 are hidden from
-- design files of earlier versions.

package STANDARD is

  -- Direction of a range (VHDL-2019).
  type DIRECTION is (ASCENDING, DESCENDING);
  -- "=", "/=", "<", "<=", ">", ">=", MINIMUM, MAXIMUM, TO_STRING

  type BOOLEAN is (FALSE, TRUE);
  -- "=", "/=", "<", "<=", ">", ">=", MINIMUM, MAXIMUM,
  -- "and", "or", "nand", "nor", "xor", "xnor", "not", TO_STRING,
  -- RISING_EDGE, FALLING_EDGE (signal S: BOOLEAN) return BOOLEAN

  type BIT is ('0', '1');
  -- relational operators, MINIMUM, MAXIMUM, logical operators,
  -- "??" (BIT) return BOOLEAN, "?=", "?/=", "?<", "?<=", "?>", "?>=",
  -- TO_STRING, RISING_EDGE, FALLING_EDGE (signal S: BIT) return BOOLEAN

  type CHARACTER is (
    NUL,   SOH,   STX,   ETX,   EOT,   ENQ,   ACK,   BEL,
    BS,    HT,    LF,    VT,    FF,    CR,    SO,    SI,
    DLE,   DC1,   DC2,   DC3,   DC4,   NAK,   SYN,   ETB,
    CAN,   EM,    SUB,   ESC,   FSP,   GSP,   RSP,   USP,
    ' ',   '!',   '"',   '#',   '$',   '%',   '&',   ''',
    '(',   ')',   '*',   '+',   ',',   '-',   '.',   '/',
    '0',   '1',   '2',   '3',   '4',   '5',   '6',   '7',
    '8',   '9',   ':',   ';',   '<',   '=',   '>',   '?',
    '@',   'A',   'B',   'C',   'D',   'E',   'F',   'G',
    'H',   'I',   'J',   'K',   'L',   'M',   'N',   'O',
    'P',   'Q',   'R',   'S',   'T',   'U',   'V',   'W',
    'X',   'Y',   'Z',   '[',   '\',   ']',   '^',   '_',
    '`',   'a',   'b',   'c',   'd',   'e',   'f',   'g',
    'h',   'i',   'j',   'k',   'l',   'm',   'n',   'o',
    'p',   'q',   'r',   's',   't',   'u',   'v',   'w',
    'x',   'y',   'z',   '{',   '|',   '}',   '~',   DEL,
    C128,  C129,  C130,  C131,  C132,  C133,  C134,  C135,
    C136,  C137,  C138,  C139,  C140,  C141,  C142,  C143,
    C144,  C145,  C146,  C147,  C148,  C149,  C150,  C151,
    C152,  C153,  C154,  C155,  C156,  C157,  C158,  C159,
    ' ',   '¡',   '¢',   '£',   '¤',   '¥',   '¦',   '§',
    '¨',   '©',   'ª',   '«',   '¬',   '­',   '®',   '¯',
    '°',   '±',   '²',   '³',   '´',   'µ',   '¶',   '·',
    '¸',   '¹',   'º',   '»',   '¼',   '½',   '¾',   '¿',
    'À',   'Á',   'Â',   'Ã',   'Ä',   'Å',   'Æ',   'Ç',
    'È',   'É',   'Ê',   'Ë',   'Ì',   'Í',   'Î',   'Ï',
    'Ð',   'Ñ',   'Ò',   'Ó',   'Ô',   'Õ',   'Ö',   '×',
    'Ø',   'Ù',   'Ú',   'Û',   'Ü',   'Ý',   'Þ',   'ß',
    'à',   'á',   'â',   'ã',   'ä',   'å',   'æ',   'ç',
    'è',   'é',   'ê',   'ë',   'ì',   'í',   'î',   'ï',
    'ð',   'ñ',   'ò',   'ó',   'ô',   'õ',   'ö',   '÷',
    'ø',   'ù',   'ú',   'û',   'ü',   'ý',   'þ',   'ÿ');
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  type SEVERITY_LEVEL is (NOTE, WARNING, ERROR, FAILURE);
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  -- The universal types: universal_integer and universal_real, with their
  -- arithmetic ("*" and "/" mixing universal_real and universal_integer).

  type INTEGER is range implementation_defined;
  -- relational operators, MINIMUM, MAXIMUM, "+", "-", "*", "/", "mod", "rem",
  -- unary "+", "-", "abs", "**" (INTEGER; INTEGER), TO_STRING

  type REAL is range implementation_defined;
  -- relational operators, MINIMUM, MAXIMUM, "+", "-", "*", "/",
  -- unary "+", "-", "abs", "**" (REAL; INTEGER),
  -- TO_STRING (VALUE: REAL), TO_STRING (VALUE: REAL; DIGITS: NATURAL),
  -- TO_STRING (VALUE: REAL; FORMAT: STRING)

  type TIME is range implementation_defined
    units
      fs;
      ps = 1000 fs;
      ns = 1000 ps;
      us = 1000 ns;
      ms = 1000 us;
      sec = 1000 ms;
      min = 60 sec;
      hr = 60 min;
    end units;
  -- relational operators, MINIMUM, MAXIMUM, "+", "-", "mod", "rem",
  -- unary "+", "-", "abs", "*" and "/" with INTEGER and REAL,
  -- "/" (TIME; TIME) return universal_integer,
  -- TO_STRING (VALUE: TIME), TO_STRING (VALUE: TIME; UNIT: TIME)

  subtype DELAY_LENGTH is TIME range 0 fs to TIME'HIGH;

  impure function NOW return DELAY_LENGTH;

  subtype NATURAL is INTEGER range 0 to INTEGER'HIGH;
  subtype POSITIVE is INTEGER range 1 to INTEGER'HIGH;

  type STRING is array (POSITIVE range <>) of CHARACTER;
  -- relational operators, MINIMUM, MAXIMUM (both forms), "&" (four forms)

  type BOOLEAN_VECTOR is array (NATURAL range <>) of BOOLEAN;
  -- relational operators, MINIMUM, MAXIMUM (both forms), "&" (four forms),
  -- logical operators (array, array and scalar, and reduction forms),
  -- "not", "sll", "srl", "sla", "sra", "rol", "ror", TO_STRING (VHDL-2019)

  type BIT_VECTOR is array (NATURAL range <>) of BIT;
  -- relational operators, MINIMUM, MAXIMUM (both forms), "&" (four forms),
  -- logical operators (array, array and scalar, and reduction forms),
  -- "not", shifts and rotations, "?=", "?/=" return BIT, TO_STRING,
  -- TO_BSTRING, TO_BINARY_STRING, TO_OSTRING, TO_OCTAL_STRING,
  -- TO_HSTRING, TO_HEX_STRING

  type INTEGER_VECTOR is array (NATURAL range <>) of INTEGER;
  -- relational operators, MINIMUM, MAXIMUM (both forms), "&" (four forms),
  -- TO_STRING (VHDL-2019)

  type REAL_VECTOR is array (NATURAL range <>) of REAL;
  -- MINIMUM, MAXIMUM (element forms), "&" (four forms),
  -- relational operators and TO_STRING (VHDL-2019)

  type TIME_VECTOR is array (NATURAL range <>) of TIME;
  -- MINIMUM, MAXIMUM (element forms), "&" (four forms),
  -- relational operators and TO_STRING (VHDL-2019)

  type FILE_OPEN_KIND is (READ_MODE, WRITE_MODE, APPEND_MODE, READ_WRITE_MODE);
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  type FILE_OPEN_STATUS is (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  -- State of a file object (VHDL-2019).
  type FILE_OPEN_STATE is (STATE_OPEN, STATE_CLOSED);
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  -- Origin of a file position (VHDL-2019).
  type FILE_ORIGIN_KIND is (FILE_ORIGIN_BEGIN, FILE_ORIGIN_CURRENT, FILE_ORIGIN_END);
  -- relational operators, MINIMUM, MAXIMUM, TO_STRING

  attribute FOREIGN : STRING;

end package STANDARD;

-- Vexara built-in library: package body IEEE.MATH_COMPLEX.
-- Written for the Vexara simulator.

library IEEE;
use IEEE.MATH_REAL.all;

package body MATH_COMPLEX is

  --============================================================================
  -- Helpers
  --============================================================================

  -- A polar angle of -MATH_PI is reported and read as MATH_PI.
  function checked_arg (Z : COMPLEX_POLAR; where : STRING) return REAL is
  begin
    if Z.ARG = -MATH_PI then
      assert FALSE report "Z.ARG = -MATH_PI in " & where severity ERROR;
      return MATH_PI;
    end if;
    return Z.ARG;
  end function checked_arg;

  function to_cartesian (Z : COMPLEX_POLAR; where : STRING) return COMPLEX is
    constant angle : REAL := checked_arg(Z, where);
  begin
    return COMPLEX'(Z.MAG * COS(angle), Z.MAG * SIN(angle));
  end function to_cartesian;

  --============================================================================
  -- Comparison, construction and conversion
  --============================================================================

  function "=" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return BOOLEAN is
    constant la : REAL := checked_arg(L, "L = R");
    constant ra : REAL := checked_arg(R, "L = R");
  begin
    if L.MAG = 0.0 and R.MAG = 0.0 then
      return TRUE;
    end if;
    return L.MAG = R.MAG and la = ra;
  end function "=";

  function "/=" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return BOOLEAN is
  begin
    return not (L = R);
  end function "/=";

  function CMPLX (X : in REAL; Y : in REAL := 0.0) return COMPLEX is
  begin
    return COMPLEX'(X, Y);
  end function CMPLX;

  function GET_PRINCIPAL_VALUE (X : in REAL) return PRINCIPAL_VALUE is
    variable r : REAL;
  begin
    if X > -MATH_PI and X <= MATH_PI then
      return X;
    end if;
    r := X - MATH_2_PI * ROUND(X / MATH_2_PI);
    if r <= -MATH_PI then
      r := r + MATH_2_PI;
    elsif r > MATH_PI then
      r := r - MATH_2_PI;
    end if;
    if r < -MATH_PI then
      return -MATH_PI;
    elsif r > MATH_PI then
      return MATH_PI;
    end if;
    return r;
  end function GET_PRINCIPAL_VALUE;

  function COMPLEX_TO_POLAR (Z : in COMPLEX) return COMPLEX_POLAR is
  begin
    return COMPLEX_POLAR'(abs(Z), ARG(Z));
  end function COMPLEX_TO_POLAR;

  function POLAR_TO_COMPLEX (Z : in COMPLEX_POLAR) return COMPLEX is
  begin
    return to_cartesian(Z, "POLAR_TO_COMPLEX(Z)");
  end function POLAR_TO_COMPLEX;

  -- Scaled so that neither square overflows.
  function "ABS" (Z : in COMPLEX) return POSITIVE_REAL is
    variable a, b, t : REAL;
  begin
    a := abs(Z.RE);
    b := abs(Z.IM);
    if a < b then
      t := a;
      a := b;
      b := t;
    end if;
    if a = 0.0 then
      return 0.0;
    end if;
    t := b / a;
    return a * SQRT(1.0 + t * t);
  end function "ABS";

  function "ABS" (Z : in COMPLEX_POLAR) return POSITIVE_REAL is
  begin
    return Z.MAG;
  end function "ABS";

  -- The angle of (0.0, 0.0) is taken as 0.0.
  function ARG (Z : in COMPLEX) return PRINCIPAL_VALUE is
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      return 0.0;
    end if;
    return ARCTAN(Z.IM, Z.RE);
  end function ARG;

  function ARG (Z : in COMPLEX_POLAR) return PRINCIPAL_VALUE is
  begin
    return checked_arg(Z, "ARG(Z)");
  end function ARG;

  function "-" (Z : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(-Z.RE, -Z.IM);
  end function "-";

  function "-" (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
    constant angle : REAL := checked_arg(Z, "-Z");
  begin
    if angle <= 0.0 then
      return COMPLEX_POLAR'(Z.MAG, angle + MATH_PI);
    end if;
    return COMPLEX_POLAR'(Z.MAG, angle - MATH_PI);
  end function "-";

  function CONJ (Z : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(Z.RE, -Z.IM);
  end function CONJ;

  function CONJ (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
    constant angle : REAL := checked_arg(Z, "CONJ(Z)");
  begin
    if angle = MATH_PI then
      return Z;
    end if;
    return COMPLEX_POLAR'(Z.MAG, -angle);
  end function CONJ;

  --============================================================================
  -- Elementary functions
  --============================================================================

  -- Principal square root, with the half-magnitude formula that avoids cancellation.
  function SQRT (Z : in COMPLEX) return COMPLEX is
    variable t : REAL;
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      return MATH_CZERO;
    end if;
    t := SQRT(0.5 * abs(Z.RE) + 0.5 * abs(Z));
    if Z.RE >= 0.0 then
      return COMPLEX'(t, Z.IM / (2.0 * t));
    elsif Z.IM >= 0.0 then
      return COMPLEX'(abs(Z.IM) / (2.0 * t), t);
    end if;
    return COMPLEX'(abs(Z.IM) / (2.0 * t), -t);
  end function SQRT;

  function SQRT (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
    constant angle : REAL := checked_arg(Z, "SQRT(Z)");
  begin
    return COMPLEX_POLAR'(SQRT(Z.MAG), 0.5 * angle);
  end function SQRT;

  function EXP (Z : in COMPLEX) return COMPLEX is
    constant m : REAL := EXP(Z.RE);
  begin
    if Z.IM = 0.0 then
      return COMPLEX'(m, 0.0);
    end if;
    return COMPLEX'(m * COS(Z.IM), m * SIN(Z.IM));
  end function EXP;

  function EXP (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(EXP(to_cartesian(Z, "EXP(Z)")));
  end function EXP;

  function LOG (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      assert FALSE report "Z.RE = 0.0 and Z.IM = 0.0 in LOG(Z)" severity ERROR;
      return COMPLEX'(REAL'low, 0.0);
    end if;
    return COMPLEX'(LOG(abs(Z)), ARG(Z));
  end function LOG;

  function LOG2 (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      assert FALSE report "Z.RE = 0.0 and Z.IM = 0.0 in LOG2(Z)" severity ERROR;
      return COMPLEX'(REAL'low, 0.0);
    end if;
    return COMPLEX'(LOG2(abs(Z)), ARG(Z) * MATH_LOG2_OF_E);
  end function LOG2;

  function LOG10 (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      assert FALSE report "Z.RE = 0.0 and Z.IM = 0.0 in LOG10(Z)" severity ERROR;
      return COMPLEX'(REAL'low, 0.0);
    end if;
    return COMPLEX'(LOG10(abs(Z)), ARG(Z) * MATH_LOG10_OF_E);
  end function LOG10;

  function LOG (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(LOG(to_cartesian(Z, "LOG(Z)")));
  end function LOG;

  function LOG2 (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(LOG2(to_cartesian(Z, "LOG2(Z)")));
  end function LOG2;

  function LOG10 (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(LOG10(to_cartesian(Z, "LOG10(Z)")));
  end function LOG10;

  function LOG (Z : in COMPLEX; BASE : in REAL) return COMPLEX is
    variable lb : REAL;
  begin
    if Z.RE = 0.0 and Z.IM = 0.0 then
      assert FALSE report "Z.RE = 0.0 and Z.IM = 0.0 in LOG(Z, BASE)" severity ERROR;
      return COMPLEX'(REAL'low, 0.0);
    elsif BASE <= 0.0 or BASE = 1.0 then
      assert FALSE report "BASE <= 0.0 or BASE = 1.0 in LOG(Z, BASE)" severity ERROR;
      return COMPLEX'(REAL'low, 0.0);
    end if;
    lb := LOG(BASE);
    return COMPLEX'(LOG(abs(Z), BASE), ARG(Z) / lb);
  end function LOG;

  function LOG (Z : in COMPLEX_POLAR; BASE : in REAL) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(LOG(to_cartesian(Z, "LOG(Z, BASE)"), BASE));
  end function LOG;

  function SIN (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.IM = 0.0 then
      return COMPLEX'(SIN(Z.RE), 0.0);
    end if;
    return COMPLEX'(SIN(Z.RE) * COSH(Z.IM), COS(Z.RE) * SINH(Z.IM));
  end function SIN;

  function SIN (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(SIN(to_cartesian(Z, "SIN(Z)")));
  end function SIN;

  function COS (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.IM = 0.0 then
      return COMPLEX'(COS(Z.RE), 0.0);
    end if;
    return COMPLEX'(COS(Z.RE) * COSH(Z.IM), -SIN(Z.RE) * SINH(Z.IM));
  end function COS;

  function COS (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(COS(to_cartesian(Z, "COS(Z)")));
  end function COS;

  function SINH (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.IM = 0.0 then
      return COMPLEX'(SINH(Z.RE), 0.0);
    end if;
    return COMPLEX'(SINH(Z.RE) * COS(Z.IM), COSH(Z.RE) * SIN(Z.IM));
  end function SINH;

  function SINH (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(SINH(to_cartesian(Z, "SINH(Z)")));
  end function SINH;

  function COSH (Z : in COMPLEX) return COMPLEX is
  begin
    if Z.IM = 0.0 then
      return COMPLEX'(COSH(Z.RE), 0.0);
    end if;
    return COMPLEX'(COSH(Z.RE) * COS(Z.IM), SINH(Z.RE) * SIN(Z.IM));
  end function COSH;

  function COSH (Z : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(COSH(to_cartesian(Z, "COSH(Z)")));
  end function COSH;

  --============================================================================
  -- Arithmetic operators
  --============================================================================

  function "+" (L : in COMPLEX; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L.RE + R.RE, L.IM + R.IM);
  end function "+";

  function "-" (L : in COMPLEX; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L.RE - R.RE, L.IM - R.IM);
  end function "-";

  function "*" (L : in COMPLEX; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L.RE * R.RE - L.IM * R.IM, L.RE * R.IM + L.IM * R.RE);
  end function "*";

  -- Smith's method: scaled by the larger part of R.
  function "/" (L : in COMPLEX; R : in COMPLEX) return COMPLEX is
    variable ratio, den : REAL;
  begin
    if R.RE = 0.0 and R.IM = 0.0 then
      assert FALSE report "R.RE = 0.0 and R.IM = 0.0 in L / R" severity ERROR;
      return COMPLEX'(REAL'high, 0.0);
    end if;
    if abs(R.RE) >= abs(R.IM) then
      ratio := R.IM / R.RE;
      den := R.RE + R.IM * ratio;
      return COMPLEX'((L.RE + L.IM * ratio) / den, (L.IM - L.RE * ratio) / den);
    end if;
    ratio := R.RE / R.IM;
    den := R.IM + R.RE * ratio;
    return COMPLEX'((L.RE * ratio + L.IM) / den, (L.IM * ratio - L.RE) / den);
  end function "/";

  function "+" (L : in REAL; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L, 0.0) + R;
  end function "+";

  function "+" (L : in COMPLEX; R : in REAL) return COMPLEX is
  begin
    return L + COMPLEX'(R, 0.0);
  end function "+";

  function "-" (L : in REAL; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L, 0.0) - R;
  end function "-";

  function "-" (L : in COMPLEX; R : in REAL) return COMPLEX is
  begin
    return L - COMPLEX'(R, 0.0);
  end function "-";

  function "*" (L : in REAL; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L, 0.0) * R;
  end function "*";

  function "*" (L : in COMPLEX; R : in REAL) return COMPLEX is
  begin
    return L * COMPLEX'(R, 0.0);
  end function "*";

  function "/" (L : in REAL; R : in COMPLEX) return COMPLEX is
  begin
    return COMPLEX'(L, 0.0) / R;
  end function "/";

  function "/" (L : in COMPLEX; R : in REAL) return COMPLEX is
  begin
    return L / COMPLEX'(R, 0.0);
  end function "/";

  -- Products and quotients stay polar; sums and differences go through Cartesian form.
  function "+" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(to_cartesian(L, "L + R") + to_cartesian(R, "L + R"));
  end function "+";

  function "-" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(to_cartesian(L, "L - R") - to_cartesian(R, "L - R"));
  end function "-";

  function "*" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
    constant la : REAL := checked_arg(L, "L * R");
    constant ra : REAL := checked_arg(R, "L * R");
  begin
    return COMPLEX_POLAR'(L.MAG * R.MAG, GET_PRINCIPAL_VALUE(la + ra));
  end function "*";

  function "/" (L : in COMPLEX_POLAR; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
    constant la : REAL := checked_arg(L, "L / R");
    constant ra : REAL := checked_arg(R, "L / R");
  begin
    if R.MAG = 0.0 then
      assert FALSE report "R.MAG = 0.0 in L / R" severity ERROR;
      return COMPLEX_POLAR'(REAL'high, 0.0);
    end if;
    return COMPLEX_POLAR'(L.MAG / R.MAG, GET_PRINCIPAL_VALUE(la - ra));
  end function "/";

  function "+" (L : in REAL; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(CMPLX(L)) + R;
  end function "+";

  function "+" (L : in COMPLEX_POLAR; R : in REAL) return COMPLEX_POLAR is
  begin
    return L + COMPLEX_TO_POLAR(CMPLX(R));
  end function "+";

  function "-" (L : in REAL; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(CMPLX(L)) - R;
  end function "-";

  function "-" (L : in COMPLEX_POLAR; R : in REAL) return COMPLEX_POLAR is
  begin
    return L - COMPLEX_TO_POLAR(CMPLX(R));
  end function "-";

  function "*" (L : in REAL; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(CMPLX(L)) * R;
  end function "*";

  function "*" (L : in COMPLEX_POLAR; R : in REAL) return COMPLEX_POLAR is
  begin
    return L * COMPLEX_TO_POLAR(CMPLX(R));
  end function "*";

  function "/" (L : in REAL; R : in COMPLEX_POLAR) return COMPLEX_POLAR is
  begin
    return COMPLEX_TO_POLAR(CMPLX(L)) / R;
  end function "/";

  function "/" (L : in COMPLEX_POLAR; R : in REAL) return COMPLEX_POLAR is
  begin
    return L / COMPLEX_TO_POLAR(CMPLX(R));
  end function "/";

end package body MATH_COMPLEX;

-- Vexara built-in library: package body IEEE.MATH_REAL.
-- Written for the Vexara simulator. The elementary functions reduce their
-- argument exactly (trigonometric functions against a 1344-bit table of 2/pi) and
-- keep the rounding error of the result within about one unit in the last place.

package body MATH_REAL is

  --============================================================================
  -- Constants of the implementation
  --============================================================================

  constant TWO24   : REAL := 16777216.0;
  constant TWO52   : REAL := 4503599627370496.0;
  constant TWO60   : REAL := 1152921504606846976.0;
  constant TWO64   : REAL := 18446744073709551616.0;
  constant TWOM64  : REAL := 1.0 / TWO64;
  constant SPLITTER : REAL := 134217729.0;  -- 2**27 + 1

  -- Double-double values: the sum of a high and a low part.
  constant PIO2_HI  : REAL := 1.5707963267948966;
  constant PIO2_LO  : REAL := 6.123233995736766e-17;
  constant PI_HI    : REAL := 3.141592653589793;
  constant PI_LO    : REAL := 1.2246467991473532e-16;
  constant LN10_HI  : REAL := 2.302585092994046;
  constant LN10_LO  : REAL := -2.1707562233822494e-16;
  constant LOG2E_HI : REAL := 1.4426950408889634;
  constant LOG2E_LO : REAL := 2.0355273740931033e-17;

  -- log(2) split so that k * LN2_HI is exact for |k| < 2**21.
  constant LN2_HI : REAL := 0.6931471806019545;
  constant LN2_LO : REAL := -4.2009150726810846e-11;

  -- Largest argument whose exponential is below REAL'HIGH.
  constant EXP_LIMIT : REAL := 709.782712893383;

  type real_table is array (NATURAL range <>) of REAL;

  -- The fraction of 2/pi in 24-bit digits, most significant first.
  constant TWO_OVER_PI : real_table(0 to 55) := (
    10680707.0, 7228996.0, 1387004.0, 2578385.0, 16069853.0, 12639074.0,
    9804092.0, 4427841.0, 16666979.0, 11263675.0, 12935607.0, 2387514.0,
    4345298.0, 14681673.0, 3074569.0, 13734428.0, 16653803.0, 1880361.0,
    10960616.0, 8533493.0, 3062596.0, 8710556.0, 7349940.0, 6258241.0,
    3772886.0, 3769171.0, 3798172.0, 8675211.0, 12450088.0, 3874808.0,
    9961438.0, 366607.0, 15675153.0, 9132554.0, 7151469.0, 3571407.0,
    2607881.0, 12013382.0, 4155038.0, 6285869.0, 7677882.0, 13102053.0,
    15825725.0, 473591.0, 9065106.0, 15363067.0, 6271263.0, 9264392.0,
    5636912.0, 4652155.0, 7056368.0, 13614112.0, 10155062.0, 1944035.0,
    9527646.0, 15080200.0);

  -- Atan of the reduction points 0.5, 1.0, 1.5 and infinity.
  constant ATAN_HI : real_table(0 to 3) := (0.4636476090008061, 0.7853981633974483, 0.982793723247329, 1.5707963267948966);
  constant ATAN_LO : real_table(0 to 3) := (2.2698777452961687e-17, 3.061616997868383e-17, 1.3903311031230998e-17, 6.123233995736766e-17);

  -- Taylor coefficients of sin (from x**3) and cos (from x**4).
  constant SIN_COEF : real_table(0 to 9 - 1) := (
    -0.16666666666666666, 0.008333333333333333, -0.0001984126984126984, 2.7557319223985893e-06,
    -2.505210838544172e-08, 1.6059043836821613e-10, -7.647163731819816e-13, 2.8114572543455206e-15,
    -8.22063524662433e-18);
  constant COS_COEF : real_table(0 to 9 - 1) := (
    0.041666666666666664, -0.001388888888888889, 2.48015873015873e-05, -2.755731922398589e-07,
    2.08767569878681e-09, -1.1470745597729725e-11, 4.779477332387385e-14, -1.5619206968586225e-16,
    4.110317623312165e-19);

  -- Taylor coefficients of arcsin from x**3.
  constant ASIN_COEF : real_table(0 to 39 - 1) := (
    0.16666666666666666, 0.075, 0.044642857142857144,
    0.030381944444444444, 0.022372159090909092, 0.017352764423076924,
    0.01396484375, 0.011551800896139705, 0.009761609529194078,
    0.008390335809616815, 0.0073125258735988454, 0.006447210311889649,
    0.005740037670841924, 0.005153309682319905, 0.004660143486915096,
    0.004240907093679363, 0.003880964558837669, 0.0035692053938259347,
    0.003297059503473485, 0.0030578216492580306, 0.002846178401108942,
    0.00265787063820729, 0.0024894486782468836, 0.002338091892111975,
    0.0022014739737101384, 0.0020776610325181676, 0.0019650336162772837,
    0.0018622264064031275, 0.0017680811205154183, 0.0016816093935831068,
    0.001601963275351444, 0.0015284115961225677, 0.0014603208940791154,
    0.0013971399176302534, 0.0013383869512751784, 0.0012836393876290285,
    0.001232525098500017, 0.0011847152561624392, 0.0011399183307022236);

  -- Taylor coefficients of sinh from x**3.
  constant SINH_COEF : real_table(0 to 19 - 1) := (
    0.16666666666666666, 0.008333333333333333, 0.0001984126984126984,
    2.7557319223985893e-06, 2.505210838544172e-08, 1.6059043836821613e-10,
    7.647163731819816e-13, 2.8114572543455206e-15, 8.22063524662433e-18,
    1.9572941063391263e-20, 3.868170170630684e-23, 6.446950284384474e-26,
    9.183689863795546e-29, 1.1309962886447716e-31, 1.216125041553518e-34,
    1.151633562077195e-37, 9.67759295863189e-41, 7.265460179153071e-44,
    4.902469756513544e-47);

  --============================================================================
  -- Exact building blocks
  --============================================================================

  -- Floor by the 2**52 rounding trick; exact for every REAL.
  function floor_of (x : REAL) return REAL is
    variable a, t : REAL;
  begin
    a := abs(x);
    -- A zero keeps its sign.
    if a >= TWO52 or x = 0.0 then
      return x;
    end if;
    t := (a + TWO52) - TWO52;
    if x >= 0.0 then
      if t > a then
        t := t - 1.0;
      end if;
      return t;
    end if;
    if t < a then
      t := t + 1.0;
    end if;
    return -t;
  end function floor_of;

  -- x = m * 2**e with m in [1, 2), for x > 0.
  procedure split_exponent (x : in REAL; m : out REAL; e : out INTEGER) is
    variable v : REAL := x;
    variable k : INTEGER := 0;
  begin
    while v >= TWO64 loop
      v := v * TWOM64;
      k := k + 64;
    end loop;
    while v >= 2.0 loop
      v := v * 0.5;
      k := k + 1;
    end loop;
    while v < TWOM64 loop
      v := v * TWO64;
      k := k - 64;
    end loop;
    while v < 1.0 loop
      v := v * 2.0;
      k := k - 1;
    end loop;
    m := v;
    e := k;
  end procedure split_exponent;

  -- x * 2**k.
  function scale (x : REAL; k : INTEGER) return REAL is
    variable v : REAL := x;
    variable n : INTEGER := k;
  begin
    while n >= 64 loop
      v := v * TWO64;
      n := n - 64;
    end loop;
    while n <= -64 loop
      v := v * TWOM64;
      n := n + 64;
    end loop;
    while n > 0 loop
      v := v * 2.0;
      n := n - 1;
    end loop;
    while n < 0 loop
      v := v * 0.5;
      n := n + 1;
    end loop;
    return v;
  end function scale;

  -- s + err = a + b exactly.
  procedure two_sum (a, b : in REAL; s, err : out REAL) is
    variable sum, bb : REAL;
  begin
    sum := a + b;
    bb := sum - a;
    s := sum;
    err := (a - (sum - bb)) + (b - bb);
  end procedure two_sum;

  -- s + err = a + b exactly, for |a| >= |b|.
  procedure fast_two_sum (a, b : in REAL; s, err : out REAL) is
    variable sum : REAL;
  begin
    sum := a + b;
    s := sum;
    err := b - (sum - a);
  end procedure fast_two_sum;

  -- p + err = a * b exactly (Dekker), for |a|, |b| below 2**995.
  procedure two_prod (a, b : in REAL; p, err : out REAL) is
    variable c, ah, al, bh, bl, prod : REAL;
  begin
    prod := a * b;
    c := SPLITTER * a;
    ah := c - (c - a);
    al := a - ah;
    c := SPLITTER * b;
    bh := c - (c - b);
    bl := b - bh;
    p := prod;
    err := ((ah * bh - prod) + ah * bl + al * bh) + al * bl;
  end procedure two_prod;

  procedure dd_mul (ah, al, bh, bl : in REAL; rh, rl : out REAL) is
    variable p, e : REAL;
  begin
    two_prod(ah, bh, p, e);
    e := e + ah * bl + al * bh;
    fast_two_sum(p, e, rh, rl);
  end procedure dd_mul;

  procedure dd_div (ah, al, bh, bl : in REAL; rh, rl : out REAL) is
    variable q, p, e, r : REAL;
  begin
    q := ah / bh;
    two_prod(q, bh, p, e);
    r := ((ah - p) - e + al - q * bl) / bh;
    fast_two_sum(q, r, rh, rl);
  end procedure dd_div;

  --============================================================================
  -- Kernels
  --============================================================================

  -- exp(hi + lo), saturating at REAL'HIGH. The reduced argument r = rh + rl and the last
  -- step 1 + r * q of the series are kept in double-double, so that only the final sum
  -- rounds.
  function exp_dd (hi, lo : REAL) return REAL is
    variable k, rh, rl, q, ph, pl, sh, sl : REAL;
  begin
    if hi > EXP_LIMIT then
      return REAL'high;
    elsif hi < -745.2 then
      return 0.0;
    end if;
    k := floor_of(hi * LOG2E_HI + 0.5);
    two_sum(hi - k * LN2_HI, -(k * LN2_LO), rh, rl);
    rl := rl + lo;
    q := 1.0;
    for n in 18 downto 2 loop
      q := 1.0 + q * rh / REAL(n);
    end loop;
    two_prod(rh, q, ph, pl);
    fast_two_sum(1.0, ph, sh, sl);
    return scale(sh + (sl + (pl + rl * (1.0 + ph))), INTEGER(k));
  end function exp_dd;

  -- log(x) as hi + lo, for x > 0.
  procedure log_dd (x : in REAL; hi, lo : out REAL) is
    variable m, u, vh, vl, sh, sl, ph, pl, z, q, s, err : REAL;
    variable e : INTEGER;
  begin
    split_exponent(x, m, e);
    if m > 1.4142135623730951 then
      m := m * 0.5;
      e := e + 1;
    end if;
    -- log(m) = 2 atanh(s), s = (m - 1) / (m + 1)
    u := m - 1.0;
    two_sum(m, 1.0, vh, vl);
    sh := u / vh;
    two_prod(sh, vh, ph, pl);
    sl := ((u - ph) - pl - sh * vl) / vh;
    z := sh * sh;
    q := 0.0;
    for n in 12 downto 1 loop
      q := 1.0 / REAL(2 * n + 1) + z * q;
    end loop;
    two_sum(REAL(e) * LN2_HI, 2.0 * sh, s, err);
    err := err + REAL(e) * LN2_LO + (2.0 * sh * z * q + 2.0 * sl);
    fast_two_sum(s, err, hi, lo);
  end procedure log_dd;

  function log1p (v : REAL) return REAL is
    variable u, dh, dl, sh, sl, ph, pl, z, q, hi, lo : REAL;
  begin
    u := 1.0 + v;
    if u = 1.0 then
      return v;
    end if;
    if u >= 0.7071067811865476 and u <= 1.4142135623730951 then
      two_sum(2.0, v, dh, dl);
      sh := v / dh;
      two_prod(sh, dh, ph, pl);
      sl := ((v - ph) - pl - sh * dl) / dh;
      z := sh * sh;
      q := 0.0;
      for n in 12 downto 1 loop
        q := 1.0 / REAL(2 * n + 1) + z * q;
      end loop;
      return 2.0 * sh + (2.0 * sl + 2.0 * sh * z * q);
    end if;
    log_dd(u, hi, lo);
    return hi + (lo + (v - (u - 1.0)) / u);
  end function log1p;

  function expm1 (x : REAL) return REAL is
    variable p : REAL := 1.0;
  begin
    if abs(x) <= 0.5 then
      for n in 20 downto 2 loop
        p := 1.0 + p * x / REAL(n);
      end loop;
      return x * p;
    end if;
    return exp_dd(x, 0.0) - 1.0;
  end function expm1;

  -- x = n * pi/2 + (yh + yl) with |yh| <= pi/4, for x > pi/4; n in 0 to 3.
  procedure reduce (x : in REAL; n : out INTEGER; yh, yl : out REAL) is
    constant FRACTION_DIGITS : INTEGER := 7;
    type digit_array is array (0 to 3) of REAL;
    variable a : digit_array;
    variable d : real_table(0 to FRACTION_DIGITS);  -- d(j): digit of weight 2**(-24*j)
    variable m, rest, w, p, carry, high, f1, f2, fh, fl, ph, pl : REAL;
    variable e, ex, s, q, k, quadrant : INTEGER;
  begin
    split_exponent(x, m, e);
    -- x = M' * 2**(24*q) with M' an integer of at most 77 bits
    ex := e - 52;
    s := ex mod 24;
    q := (ex - s) / 24;
    rest := scale(m, 52 + s);
    for i in 3 downto 0 loop
      w := scale(1.0, 24 * i);
      a(i) := floor_of(rest / w);
      rest := rest - a(i) * w;
    end loop;
    -- x * 2/pi in base 2**24, from the lowest kept digit up; higher digits are
    -- multiples of 4 and drop out.
    carry := 0.0;
    for j in FRACTION_DIGITS downto 0 loop
      p := carry;
      for i in 0 to 3 loop
        k := i + q - 1 + j;
        if k >= 0 and k <= TWO_OVER_PI'high then
          p := p + a(i) * TWO_OVER_PI(k);
        end if;
      end loop;
      high := floor_of(p / TWO24);
      d(j) := p - high * TWO24;
      carry := high;
    end loop;
    quadrant := INTEGER(d(0) - 4.0 * floor_of(d(0) / 4.0));
    f1 := d(1) / TWO24 + d(2) / (TWO24 * TWO24);
    f2 := (d(3) + (d(4) + d(5) / TWO24) / TWO24) / (TWO24 * TWO24 * TWO24);
    if f1 >= 0.5 then
      f1 := f1 - 1.0;
      quadrant := (quadrant + 1) mod 4;
    end if;
    two_sum(f1, f2, fh, fl);
    two_prod(fh, PIO2_HI, ph, pl);
    pl := pl + fh * PIO2_LO + fl * PIO2_HI;
    fast_two_sum(ph, pl, yh, yl);
    n := quadrant;
  end procedure reduce;

  function sin_kernel (y, yl : REAL) return REAL is
    variable z, p : REAL;
  begin
    z := y * y;
    p := 0.0;
    for i in SIN_COEF'high downto 0 loop
      p := SIN_COEF(i) + z * p;
    end loop;
    return y + (y * z * p + yl * (1.0 - 0.5 * z));
  end function sin_kernel;

  function cos_kernel (y, yl : REAL) return REAL is
    variable z, p, hz, w : REAL;
  begin
    z := y * y;
    p := 0.0;
    for i in COS_COEF'high downto 0 loop
      p := COS_COEF(i) + z * p;
    end loop;
    hz := 0.5 * z;
    w := 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * z * p - y * yl));
  end function cos_kernel;

  -- t * z * (-1/3 + z/5 - ...), the part of atan(t) after t.
  function atan_tail (t : REAL) return REAL is
    variable z, p, c : REAL;
  begin
    z := t * t;
    p := 0.0;
    for n in 30 downto 1 loop
      c := 1.0 / REAL(2 * n + 1);
      if n mod 2 = 1 then
        c := -c;
      end if;
      p := c + z * p;
    end loop;
    return t * z * p;
  end function atan_tail;

  -- atan(a) for a >= 0.
  function atan_pos (a : REAL) return REAL is
    variable t : REAL;
    variable i : INTEGER;
  begin
    if a < 0.4375 then
      return a + atan_tail(a);
    elsif a < 0.6875 then
      i := 0;
      t := (2.0 * a - 1.0) / (2.0 + a);
    elsif a < 1.1875 then
      i := 1;
      t := (a - 1.0) / (a + 1.0);
    elsif a < 2.4375 then
      i := 2;
      t := (2.0 * a - 3.0) / (2.0 + 3.0 * a);
    else
      i := 3;
      t := -1.0 / a;
    end if;
    return ATAN_HI(i) + (ATAN_LO(i) + (t + atan_tail(t)));
  end function atan_pos;

  -- (a * z * P(z)) of the arcsin series.
  function asin_tail (a, z : REAL) return REAL is
    variable p : REAL := 0.0;
  begin
    for i in ASIN_COEF'high downto 0 loop
      p := ASIN_COEF(i) + z * p;
    end loop;
    return a * z * p;
  end function asin_tail;

  -- s = sqrt(w) and tail, the rest of arcsin(sqrt(w)) after s, for w in [0, 0.25].
  procedure half_angle (w : in REAL; s, tail : out REAL) is
    variable r, ph, pl : REAL;
  begin
    if w = 0.0 then
      s := 0.0;
      tail := 0.0;
      return;
    end if;
    r := SQRT(w);
    two_prod(r, r, ph, pl);
    s := r;
    tail := ((w - ph) - pl) / (2.0 * r) + asin_tail(r, w);
  end procedure half_angle;

  -- x ** n as rh + rl by repeated squaring in double-double; ok is FALSE when
  -- an intermediate value leaves the range where that stays exact.
  procedure power_int (x : in REAL; n : in NATURAL; rh, rl : out REAL; ok : out BOOLEAN) is
    variable h, l, bh, bl : REAL;
    variable k : NATURAL := n;
  begin
    h := 1.0;
    l := 0.0;
    bh := x;
    bl := 0.0;
    ok := FALSE;
    rh := 0.0;
    rl := 0.0;
    while k > 0 loop
      if abs(bh) > 1.0e150 or abs(bh) < 1.0e-150 or abs(h) > 1.0e150 or abs(h) < 1.0e-150 then
        return;
      end if;
      if k mod 2 = 1 then
        dd_mul(h, l, bh, bl, h, l);
      end if;
      k := k / 2;
      if k > 0 then
        dd_mul(bh, bl, bh, bl, bh, bl);
      end if;
    end loop;
    rh := h;
    rl := l;
    ok := TRUE;
  end procedure power_int;

  --============================================================================
  -- Rounding and simple functions
  --============================================================================

  function SIGN (X : in REAL) return REAL is
  begin
    if X > 0.0 then
      return 1.0;
    elsif X < 0.0 then
      return -1.0;
    end if;
    return 0.0;
  end function SIGN;

  function CEIL (X : in REAL) return REAL is
  begin
    return -floor_of(-X);
  end function CEIL;

  function FLOOR (X : in REAL) return REAL is
  begin
    return floor_of(X);
  end function FLOOR;

  -- Halves are rounded away from zero.
  function ROUND (X : in REAL) return REAL is
    variable a, f : REAL;
  begin
    if X = 0.0 then
      return X;
    end if;
    a := abs(X);
    f := floor_of(a);
    if a - f >= 0.5 then
      f := f + 1.0;
    end if;
    if X < 0.0 then
      return -f;
    end if;
    return f;
  end function ROUND;

  function TRUNC (X : in REAL) return REAL is
  begin
    if X < 0.0 then
      return -floor_of(-X);
    end if;
    return floor_of(X);
  end function TRUNC;

  -- X - Y * FLOOR(X / Y), computed exactly before the final adjustment.
  function "MOD" (X, Y : in REAL) return REAL is
    variable ax, ay, r, t : REAL;
  begin
    if Y = 0.0 then
      assert FALSE report "Y = 0.0 in MOD(X, Y)" severity ERROR;
      return 0.0;
    end if;
    ax := abs(X);
    ay := abs(Y);
    r := ax;
    -- Remainder of |X| by |Y| by exact shifted subtraction.
    while r >= ay loop
      t := ay;
      while t <= r * 0.5 loop
        t := t * 2.0;
      end loop;
      r := r - t;
    end loop;
    if r /= 0.0 and (X < 0.0) /= (Y < 0.0) then
      r := ay - r;
    end if;
    if Y < 0.0 then
      return -r;
    end if;
    return r;
  end function "MOD";

  function REALMAX (X, Y : in REAL) return REAL is
  begin
    if X >= Y then
      return X;
    end if;
    return Y;
  end function REALMAX;

  function REALMIN (X, Y : in REAL) return REAL is
  begin
    if X <= Y then
      return X;
    end if;
    return Y;
  end function REALMIN;

  -- L'Ecuyer's combined multiplicative congruential generator.
  procedure UNIFORM (variable SEED1, SEED2 : inout POSITIVE; variable X : out REAL) is
    variable s1, s2, k, z : INTEGER;
  begin
    if SEED1 > 2147483562 then
      assert FALSE report "SEED1 > 2147483562 in UNIFORM(SEED1, SEED2, X)" severity ERROR;
      X := 0.0;
      return;
    end if;
    if SEED2 > 2147483398 then
      assert FALSE report "SEED2 > 2147483398 in UNIFORM(SEED1, SEED2, X)" severity ERROR;
      X := 0.0;
      return;
    end if;
    s1 := SEED1;
    s2 := SEED2;
    k := s1 / 53668;
    s1 := 40014 * (s1 - k * 53668) - k * 12211;
    if s1 < 0 then
      s1 := s1 + 2147483563;
    end if;
    k := s2 / 52774;
    s2 := 40692 * (s2 - k * 52774) - k * 3791;
    if s2 < 0 then
      s2 := s2 + 2147483399;
    end if;
    z := s1 - s2;
    if z < 1 then
      z := z + 2147483562;
    end if;
    SEED1 := s1;
    SEED2 := s2;
    X := REAL(z) * 4.656613E-10;
  end procedure UNIFORM;

  --============================================================================
  -- Roots, powers, exponentials and logarithms
  --============================================================================

  function SQRT (X : in REAL) return REAL is
    variable m, y, ph, pl : REAL;
    variable e : INTEGER;
  begin
    if X < 0.0 then
      assert FALSE report "X < 0.0 in SQRT(X)" severity ERROR;
      return 0.0;
    elsif X = 0.0 then
      return X;
    end if;
    split_exponent(X, m, e);
    if e mod 2 /= 0 then
      m := m * 2.0;
      e := e - 1;
    end if;
    -- Newton's iteration on m in [1, 4), then one exact correction step.
    y := (1.0 + m) * 0.5;
    for i in 1 to 6 loop
      y := 0.5 * (y + m / y);
    end loop;
    two_prod(y, y, ph, pl);
    y := y + ((m - ph) - pl) / (2.0 * y);
    return scale(y, e / 2);
  end function SQRT;

  function CBRT (X : in REAL) return REAL is
    variable m, y, ah, al, ph, pl : REAL;
    variable e, r : INTEGER;
  begin
    if X = 0.0 then
      return 0.0;
    end if;
    split_exponent(abs(X), m, e);
    r := e mod 3;
    m := scale(m, r);
    e := e - r;
    -- Newton's iteration on m in [1, 8), then one exact correction step.
    y := 1.0 + (m - 1.0) / 4.0;
    for i in 1 to 8 loop
      y := y - (y * y * y - m) / (3.0 * y * y);
    end loop;
    two_prod(y, y, ah, al);
    two_prod(ah, y, ph, pl);
    pl := pl + al * y;
    y := y + ((m - ph) - pl) / (3.0 * y * y);
    y := scale(y, e / 3);
    if X < 0.0 then
      return -y;
    end if;
    return y;
  end function CBRT;

  function "**" (X : in INTEGER; Y : in REAL) return REAL is
  begin
    return REAL(X) ** Y;
  end function "**";

  function "**" (X : in REAL; Y : in REAL) return REAL is
    variable lh, ll, ph, pl, qh, ql : REAL;
    variable ok : BOOLEAN;
  begin
    if X < 0.0 and Y /= 0.0 then
      assert FALSE report "X < 0.0 and Y /= 0.0 in X ** Y" severity ERROR;
      return 0.0;
    elsif X = 0.0 and Y <= 0.0 then
      assert FALSE report "X = 0.0 and Y <= 0.0 in X ** Y" severity ERROR;
      if Y = 0.0 then
        return 1.0;
      end if;
      return REAL'high;
    elsif Y = 0.0 or X = 1.0 then
      return 1.0;
    elsif X = 0.0 then
      return 0.0;
    end if;
    -- Integral exponents: repeated squaring in double-double.
    if abs(Y) <= 1024.0 and Y = floor_of(Y) then
      power_int(X, INTEGER(abs(Y)), ph, pl, ok);
      if ok then
        if Y < 0.0 then
          dd_div(1.0, 0.0, ph, pl, qh, ql);
          return qh + ql;
        end if;
        return ph + pl;
      end if;
    end if;
    -- exp(Y * log(X)) with the logarithm and the product in double-double.
    log_dd(X, lh, ll);
    if abs(Y) > 1.0e300 or abs(Y) * abs(lh) > 1000.0 then
      if (Y > 0.0) = (lh > 0.0) then
        return REAL'high;
      end if;
      return 0.0;
    end if;
    two_prod(Y, lh, ph, pl);
    pl := pl + Y * ll;
    fast_two_sum(ph, pl, qh, ql);
    return exp_dd(qh, ql);
  end function "**";

  function EXP (X : in REAL) return REAL is
  begin
    return exp_dd(X, 0.0);
  end function EXP;

  function LOG (X : in REAL) return REAL is
    variable hi, lo : REAL;
  begin
    if X <= 0.0 then
      assert FALSE report "X <= 0.0 in LOG(X)" severity ERROR;
      return REAL'low;
    end if;
    log_dd(X, hi, lo);
    return hi + lo;
  end function LOG;

  function LOG2 (X : in REAL) return REAL is
    variable hi, lo, rh, rl : REAL;
  begin
    if X <= 0.0 then
      assert FALSE report "X <= 0.0 in LOG2(X)" severity ERROR;
      return REAL'low;
    end if;
    log_dd(X, hi, lo);
    dd_mul(hi, lo, LOG2E_HI, LOG2E_LO, rh, rl);
    return rh + rl;
  end function LOG2;

  function LOG10 (X : in REAL) return REAL is
    variable hi, lo, rh, rl : REAL;
  begin
    if X <= 0.0 then
      assert FALSE report "X <= 0.0 in LOG10(X)" severity ERROR;
      return REAL'low;
    end if;
    log_dd(X, hi, lo);
    dd_div(hi, lo, LN10_HI, LN10_LO, rh, rl);
    return rh + rl;
  end function LOG10;

  function LOG (X : in REAL; BASE : in REAL) return REAL is
    variable hi, lo, bh, bl, rh, rl : REAL;
  begin
    if X <= 0.0 then
      assert FALSE report "X <= 0.0 in LOG(X, BASE)" severity ERROR;
      return REAL'low;
    elsif BASE <= 0.0 then
      assert FALSE report "BASE <= 0.0 in LOG(X, BASE)" severity ERROR;
      return REAL'low;
    elsif BASE = 1.0 then
      assert FALSE report "BASE = 1.0 in LOG(X, BASE)" severity ERROR;
      return REAL'low;
    end if;
    log_dd(X, hi, lo);
    log_dd(BASE, bh, bl);
    dd_div(hi, lo, bh, bl, rh, rl);
    return rh + rl;
  end function LOG;

  --============================================================================
  -- Trigonometric functions
  --============================================================================

  function SIN (X : in REAL) return REAL is
    variable n : INTEGER;
    variable y, yl, r : REAL;
  begin
    if abs(X) <= MATH_PI_OVER_4 then
      return sin_kernel(X, 0.0);
    end if;
    reduce(abs(X), n, y, yl);
    case n is
      when 0      => r := sin_kernel(y, yl);
      when 1      => r := cos_kernel(y, yl);
      when 2      => r := -sin_kernel(y, yl);
      when others => r := -cos_kernel(y, yl);
    end case;
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function SIN;

  function COS (X : in REAL) return REAL is
    variable n : INTEGER;
    variable y, yl : REAL;
  begin
    if abs(X) <= MATH_PI_OVER_4 then
      return cos_kernel(X, 0.0);
    end if;
    reduce(abs(X), n, y, yl);
    case n is
      when 0      => return cos_kernel(y, yl);
      when 1      => return -sin_kernel(y, yl);
      when 2      => return -cos_kernel(y, yl);
      when others => return sin_kernel(y, yl);
    end case;
  end function COS;

  function TAN (X : in REAL) return REAL is
    variable n : INTEGER;
    variable y, yl, s, c, r : REAL;
  begin
    if abs(X) <= MATH_PI_OVER_4 then
      n := 0;
      y := abs(X);
      yl := 0.0;
    else
      reduce(abs(X), n, y, yl);
    end if;
    s := sin_kernel(y, yl);
    c := cos_kernel(y, yl);
    if n mod 2 = 0 then
      r := s / c;
    else
      r := -c / s;
    end if;
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function TAN;

  function ARCSIN (X : in REAL) return REAL is
    variable a, s, tail, h, e, r : REAL;
  begin
    a := abs(X);
    if a > 1.0 then
      assert FALSE report "ABS(X) > 1.0 in ARCSIN(X)" severity ERROR;
      return SIGN(X) * MATH_PI_OVER_2;
    elsif a <= 0.5 then
      return X + asin_tail(X, X * X);
    end if;
    -- arcsin(a) = pi/2 - 2 arcsin(sqrt((1 - a) / 2))
    half_angle((1.0 - a) * 0.5, s, tail);
    two_sum(PIO2_HI, -2.0 * s, h, e);
    r := h + (e + (PIO2_LO - 2.0 * tail));
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function ARCSIN;

  function ARCCOS (X : in REAL) return REAL is
    variable a, s, tail, h, e : REAL;
  begin
    a := abs(X);
    if a > 1.0 then
      assert FALSE report "ABS(X) > 1.0 in ARCCOS(X)" severity ERROR;
      if X > 0.0 then
        return 0.0;
      end if;
      return MATH_PI;
    elsif a <= 0.5 then
      return PIO2_HI - (X + (asin_tail(X, X * X) - PIO2_LO));
    end if;
    half_angle((1.0 - a) * 0.5, s, tail);
    if X > 0.0 then
      return 2.0 * s + 2.0 * tail;
    end if;
    two_sum(PI_HI, -2.0 * s, h, e);
    return h + (e + (PI_LO - 2.0 * tail));
  end function ARCCOS;

  function ARCTAN (Y : in REAL) return REAL is
  begin
    if Y < 0.0 then
      return -atan_pos(-Y);
    end if;
    return atan_pos(Y);
  end function ARCTAN;

  function ARCTAN (Y : in REAL; X : in REAL) return REAL is
    variable a, r : REAL;
  begin
    if X = 0.0 then
      if Y = 0.0 then
        assert FALSE report "ARCTAN(0.0, 0.0) is undetermined" severity ERROR;
        return 0.0;
      elsif Y > 0.0 then
        return MATH_PI_OVER_2;
      end if;
      return -MATH_PI_OVER_2;
    end if;
    if abs(Y) / TWO60 > abs(X) then
      if Y > 0.0 then
        return MATH_PI_OVER_2;
      end if;
      return -MATH_PI_OVER_2;
    end if;
    if X > 0.0 then
      return ARCTAN(Y / X);
    end if;
    a := atan_pos(abs(Y) / abs(X));
    r := PI_HI - (a - PI_LO);
    if Y < 0.0 then
      return -r;
    end if;
    return r;
  end function ARCTAN;

  --============================================================================
  -- Hyperbolic functions
  --============================================================================

  function SINH (X : in REAL) return REAL is
    variable a, z, p, e, h, r : REAL;
  begin
    a := abs(X);
    if a < 0.5 then
      z := X * X;
      p := 0.0;
      for i in SINH_COEF'high downto 0 loop
        p := SINH_COEF(i) + z * p;
      end loop;
      return X + X * z * p;
    elsif a < 22.0 then
      e := expm1(a);
      r := 0.5 * (e + e / (e + 1.0));
    elsif a < 709.0 then
      r := 0.5 * exp_dd(a, 0.0);
    elsif a < 710.4758600739439 then
      h := exp_dd(0.5 * a, 0.0);
      r := (0.5 * h) * h;
    else
      r := REAL'high;
    end if;
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function SINH;

  function COSH (X : in REAL) return REAL is
    variable a, e, t, h : REAL;
  begin
    a := abs(X);
    if a < 0.3465735902799727 then
      e := expm1(a);
      return 1.0 + (e * e) / (2.0 * (1.0 + e));
    elsif a < 22.0 then
      t := exp_dd(a, 0.0);
      return 0.5 * t + 0.5 / t;
    elsif a < 709.0 then
      return 0.5 * exp_dd(a, 0.0);
    elsif a < 710.4758600739439 then
      h := exp_dd(0.5 * a, 0.0);
      return (0.5 * h) * h;
    end if;
    return REAL'high;
  end function COSH;

  function TANH (X : in REAL) return REAL is
    variable a, e, r : REAL;
  begin
    a := abs(X);
    if a > 22.0 then
      r := 1.0;
    elsif a < 1.0e-9 then
      return X;
    elsif a >= 1.0 then
      r := 1.0 - 2.0 / (expm1(2.0 * a) + 2.0);
    else
      e := expm1(-2.0 * a);
      r := -e / (e + 2.0);
    end if;
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function TANH;

  function ARCSINH (X : in REAL) return REAL is
    variable a, t, r : REAL;
  begin
    a := abs(X);
    if a < 1.0e-9 then
      return X;
    elsif a > 268435456.0 then
      r := LOG(a) + (LN2_HI + LN2_LO);
    elsif a > 2.0 then
      r := LOG(2.0 * a + 1.0 / (SQRT(a * a + 1.0) + a));
    else
      t := a * a;
      r := log1p(a + t / (1.0 + SQRT(1.0 + t)));
    end if;
    if X < 0.0 then
      return -r;
    end if;
    return r;
  end function ARCSINH;

  function ARCCOSH (X : in REAL) return REAL is
    variable t : REAL;
  begin
    if X < 1.0 then
      assert FALSE report "X < 1.0 in ARCCOSH(X)" severity ERROR;
      return 0.0;
    elsif X > 268435456.0 then
      return LOG(X) + (LN2_HI + LN2_LO);
    elsif X > 2.0 then
      return LOG(2.0 * X - 1.0 / (X + SQRT(X * X - 1.0)));
    end if;
    t := X - 1.0;
    return log1p(t + SQRT(2.0 * t + t * t));
  end function ARCCOSH;

  function ARCTANH (Y : in REAL) return REAL is
    variable a, t, r : REAL;
  begin
    a := abs(Y);
    if a >= 1.0 then
      assert FALSE report "ABS(Y) >= 1.0 in ARCTANH(Y)" severity ERROR;
      return SIGN(Y) * REAL'high;
    elsif a < 1.0e-9 then
      return Y;
    elsif a < 0.5 then
      t := a + a;
      r := 0.5 * log1p(t + t * a / (1.0 - a));
    else
      r := 0.5 * log1p((a + a) / (1.0 - a));
    end if;
    if Y < 0.0 then
      return -r;
    end if;
    return r;
  end function ARCTANH;

end package body MATH_REAL;

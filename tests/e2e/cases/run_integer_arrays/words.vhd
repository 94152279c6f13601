-- Arrays of integers: memories, aggregates, slices, joins, relations, images, signals and files.
entity top is
end entity;

architecture a of top is
    type mem is array (0 to 63) of integer;
    type ivec is array (natural range <>) of integer;
    type pair is record
        tag : natural;
        data : ivec(0 to 3);
    end record;
    type ifile is file of ivec;

    function image(v : ivec) return string is
    begin
        if v'length = 0 then
            return "";
        elsif v'length = 1 then
            return integer'image(v(v'left));
        end if;
        return integer'image(v(v'left)) & "," & image(v(v'left + 1 to v'right));
    end function;

    signal s : ivec(0 to 7) := (others => -1);
    signal ring : ivec(0 to 15) := (0 => 100000, others => 0);
    signal done : boolean := false;
begin
    memory : process
        variable m : mem := (others => integer'low);
        variable sum : integer := 0;
        variable x, y : ivec(0 to 3);
        variable r, q : pair;
        variable big : ivec(1 to 6);
        variable small : ivec(0 to 2) := (1, 2, 3);
    begin
        for i in m'range loop
            m(i) := i * 100003 - 2000000;
        end loop;
        for k in 1 to 3 loop
            for i in m'range loop
                m(i) := m(i) + m((i + 1) mod 64) / 7;
            end loop;
        end loop;
        for i in m'range loop
            sum := sum + m(i) mod 1000;
        end loop;
        report "sum " & integer'image(sum) & " low " & integer'image(m(0)) & " high " & integer'image(m(63));
        x := (1 => 70000, 3 => -3, others => 5);
        y := x(2 to 3) & x(0 to 1);
        report "x " & image(x) & " y " & image(y);
        report "relations " & boolean'image(x = y) & " " & boolean'image(x < y) & " " &
               boolean'image(x(0 to 1) = y(2 to 3)) & " " & boolean'image(ivec'(5, 70000) > x(0 to 1));
        big := small & x(1 to 3);
        report "joined " & image(big) & " " & image(big(2 to 4) & 1 & big(6));
        small(1) := 255;
        small(2) := 256;
        report "small " & image(small);
        small := (others => 7);
        report "filled " & image(small) & " " & to_string(boolean'(small = (7, 7, 7)));
        r := (tag => 1, data => x);
        q := r;
        q.data(0) := -123456789;
        report "records " & image(r.data) & " " & image(q.data) & " " & boolean'image(r = q);
        q.data := r.data(1 to 3) & 42;
        report "field " & image(q.data);
        wait for 1 ns;
        report "signal " & image(s) & " ring " & integer'image(ring(15));
        s(2) <= 2 ** 20;
        s(3 to 5) <= x(1 to 3);
        wait for 1 ns;
        report "signal " & image(s) & " " & integer'image(s(2) + s(3));
        s <= s(4 to 7) & s(0 to 3);
        wait for 1 ns;
        report "swapped " & image(s);
        wait until done;
        report "ring " & image(ring);
        wait;
    end process;

    compute : process
        variable m : mem := (others => 3);
        variable acc : integer := 0;
    begin
        for k in 1 to 4 loop
            for i in 1 to 63 loop
                m(i) := (m(i - 1) * 3 - m(i) + k * 1000) mod 1000003 - 500000;
            end loop;
            m(0) := m(63) mod 65536;
        end loop;
        for i in m'range loop
            acc := (acc + m(i)) mod 1000003;
        end loop;
        report "compute " & integer'image(acc) & " " & integer'image(m(0)) & " " & integer'image(m(40));
        wait for 10 ns;
        for i in 0 to 64 loop
            m(i) := -i;
        end loop;
        wait;
    end process;

    stages : for i in 1 to 15 generate
        stage : process (ring(i - 1))
        begin
            ring(i) <= ring(i - 1) + i * 1000;
        end process;
    end generate;

    files : process
        file f : ifile;
        variable v : ivec(0 to 4) := (-1, 2 ** 30, 0, 255, 256);
        variable w : ivec(0 to 4);
        variable n : natural;
    begin
        file_open(f, "ints.bin", write_mode);
        write(f, v);
        v(0) := 17;
        write(f, v(0 to 1));
        file_close(f);
        file_open(f, "ints.bin", read_mode);
        read(f, w, n);
        report "read " & image(w) & " " & integer'image(n);
        w := (others => 0);
        read(f, w, n);
        report "read " & image(w) & " " & integer'image(n);
        file_close(f);
        wait for 5 ns;
        done <= true;
        wait;
    end process;
end architecture;

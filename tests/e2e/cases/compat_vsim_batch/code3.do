run 10 ns
quit -code 3

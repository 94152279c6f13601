run 30 ns
run 30 ns
quit

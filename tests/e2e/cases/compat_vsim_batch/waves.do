add wave *
add wave clk
run 10 ns
echo x
run 20 ns

# The counter example: the design, then its testbench.
counter.vhd
tb_counter.vhd

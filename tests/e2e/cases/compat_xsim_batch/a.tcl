run
quit

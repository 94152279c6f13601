# The design's files, relative to this list.
library lib1
../src/pkg.vhd

library   lib2
  ../src/top.vhd

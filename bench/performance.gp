# Time against page size for Velmora, its two floors and the WebDriver peer, one panel per case.
#   gnuplot -e "data='cases.dat'; out='docs/performance.png'" bench/performance.gp
# data: one block per case (blocks apart by two blank lines), each line
#   case size velmora_ms velmora_p10 velmora_p90 floor_ms floor_p10 floor_p90
#   walk_ms walk_p10 walk_p90 webdriver_ms webdriver_p10 webdriver_p90 (NaN: not measured)
# (bench/plot.sh makes it from the output of velmora_bench).
set terminal pngcairo size 1900,760 font "Sans,10"
set output out
cases = system("awk 'NF { print $1 }' '" . data . "' | uniq")
set multiplot layout 2,5 title "One command through Velmora against the page's floors and WebDriver (median; bars: p10 to p90)"
set logscale xy
set format x "10^{%L}"
set xrange [500:200000]
set xlabel "elements on the page"
set ylabel "ms"
set grid
set key top left
do for [i = 1:words(cases)] {
  set title word(cases, i)
  plot data index (i - 1) using 2:3:4:5 with yerrorlines lw 2 pt 7 title "Velmora", \
       data index (i - 1) using 2:6:7:8 with yerrorlines lw 2 pt 5 dt 2 title "floor (lookups)", \
       data index (i - 1) using 2:9:10:11 with yerrorlines lw 1 pt 4 dt 3 title "floor (walk)", \
       data index (i - 1) using 2:12:13:14 with yerrorlines lw 1.5 pt 9 dt 4 title "WebDriver"
}
set title "median ratio of Velmora to the floor (lookups)"
set ylabel "ratio"
set yrange [0.8:100]
set key top left font ",8"
plot for [i = 1:words(cases)] data index (i - 1) using 2:($3 / $6) with linespoints lw 1.5 \
         title word(cases, i), \
     2 with lines lc "black" dt 3 title "2.0"
unset multiplot

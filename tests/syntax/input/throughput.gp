#!/usr/bin/gnuplot
# Throughput of the nightly benchmark, one line per build type.
# TODO: read the build list from the data file header
set terminal pngcairo size 1200,700 enhanced font "DejaVu Sans,11"
set output 'throughput.png'
set title "Throughput by input size\n(higher is better)"
set xlabel 'input size [MB]'
set ylabel "MB/s"
set logscale x 2
set grid ytics lw 0.5
set key top left box
set xrange [0.25:512]
set yrange [0:*]
set datafile separator ","
set style line 1 lc rgb '#1f77b4' lt 1 lw 2 pt 7 ps 1.2

$baseline << EOD
1,410.5
4,402.0
16,398.7
EOD

f(x) = a * log(x) + b
a = 1.0; b = 300
fit f(x) 'results.csv' using 1:2 via a, b

scale = 1e-3
builds = "release debug asan"
do for [i=1:words(builds)] {
    name = word(builds, i)
    if (i == 1) {
        print sprintf("first build: %s", name)
    } else {
        print "next: ", name
    }
}

plot 'results.csv' using 1:($2*1000*scale) with linespoints ls 1 title 'release', \
     $baseline using 1:2 with lines dt 2 title "baseline", \
     f(x) with lines lc rgb "gray" notitle
stats 'results.csv' using 2 nooutput
print "mean: ", STATS_mean, " max: ", STATS_max, " at ", GPVAL_TERM
host = `hostname`
set label 1 sprintf("%.1f MB/s on %s", STATS_max, host) at graph 0.02, 0.9
limit = 0x40
replot
unset output

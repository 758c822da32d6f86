/ trades.k: vwap and moving averages over a small trade table
/ TODO: load the trades from a file
\l util.k
sym:`AAPL`MSFT`GOOG
px:150.25 310.5 2750.0 151.0 309.75
sz:100 200 50 300 150i
t:+`sym`px`sz!(`AAPL`MSFT`GOOG`AAPL`MSFT;px;sz)
vwap:{[p;s](+/p*s)%+/s}
mavg:{[n;x](+/n#x)%n}
r:vwap[px;sz]
each:{x*2}'px      / double every price
up:&px>200.0
nul:0N 0W -0W
hex:0x1f2e
msg:"vwap is ",$r,"\n"
{x+y+z}[1;2;3]

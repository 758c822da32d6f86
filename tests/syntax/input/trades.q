/ trades.q: daily bars and VWAP from a trade table in kdb+
/ TODO: persist the bars to a splayed table
\l schema.q
trade:([] time:09:30:00.000 09:30:01.500 09:31:00.000; sym:`AAPL`MSFT`AAPL; price:150.25 310.5 150.5; size:100 200 300)
.bars.daily:{[t]
  select open:first price, high:max price, low:min price, close:last price, vwap:size wavg price by sym from t
  }
bars:.bars.daily trade
big:select from trade where size>150, sym in `AAPL`MSFT
update notional:price*size from `trade
exec sum size by sym from trade
d:2024.01.31
ts:2024.01.31D12:00:00.000000000
nulls:(0N;0Nf;0W)
flags:0101b
if[0=count trade; '"no trades"]
do[3; show "tick"]
msg:"rows: ",(string count trade),"\n"
mask:0x1f
{x+y}[1;2]
\
Everything after a lone backslash is a comment,
as kdb+ reads it.

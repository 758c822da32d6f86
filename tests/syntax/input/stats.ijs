NB. stats.ijs: simple statistics in J
NB. TODO: add a weighted mean
mean =: +/ % #
dev =: - mean
var =: (+/@:*:@dev) % <:@#
stddev =: %: @ var

median =: 3 : 0
  s =. /:~ y
  n =. # s
  if. 2 | n do.
    (<. -: n) { s
  else.
    -: +/ ((-: n) - 0 1) { s
  end.
)

histogram =: 4 : 0
  counts =. +/ x =/ y
  for_c. counts do.
    smoutput c # '*'
  end.
  counts
)

data =: 3 1 4 1 5 9 2 6 5 3 5
smoutput 'mean: ', ": mean data
smoutput 'median: ', ": median data
smoutput 'std dev: ', ": stddev data
big =: 2x ^ 100
c =: 3j4 , _2.5e3 , 16b1f , 1r3 , _
1 2 3 histogram data
text =: 'it''s done'
i. 3 4

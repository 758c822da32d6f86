# sylow.g: Sylow subgroups of the symmetric groups, GAP
# TODO: also print the normalisers
SylowReport := function(n, p)
    local G, P, count, i;
    G := SymmetricGroup(n);
    P := SylowSubgroup(G, p);
    count := Index(G, Normalizer(G, P));
    if not IsPrime(p) then
        Error("p must be a prime");
    elif count = 1 then
        Print("unique Sylow ", p, "-subgroup\n");
    else
        Print(count, " Sylow ", p, "-subgroups of order ", Size(P), "\n");
    fi;
    for i in [1..3] do
        if i mod 2 = 0 then continue; fi;
    od;
    return rec(group := G, sylow := P, number := count, abelian := IsAbelian(P));
end;

results := List([2, 3, 5], p -> SylowReport(5, p));
while false do
    break;
od;
repeat
    n := Random([1..10]);
until n > 5;
ratio := 1.25 * 2;
letter := 'a';
Print(Length(results), " ", true, " ", fail, \
      " ", "tab\there", "\n");

/* Reservations.mch: seats of a small theatre, booked and cancelled.
   TODO: add a waiting list once the refinement is done. */
MACHINE
    Reservations(capacity)

CONSTRAINTS
    capacity : NAT1 & capacity <= 500

SEES
    Customers

SETS
    STATUS = {free, booked, blocked};
    SEAT

CONSTANTS
    rows, row_of, fill_target

PROPERTIES
    rows : NAT1 & rows <= 40 &
    row_of : SEAT --> 1..rows &
    card(SEAT) = capacity &
    fill_target : REAL & fill_target = 0.85

VARIABLES
    status, owner, sold

INVARIANT
    status : SEAT --> STATUS &
    owner : SEAT +-> CUSTOMER &
    dom(owner) = status~[{booked}] &
    sold : NAT & sold <= capacity

ASSERTIONS
    card(dom(owner)) = sold

INITIALISATION
    status := SEAT * {free} ||
    owner := {} ||
    sold := 0

OPERATIONS

    // Books one free seat for a customer.
    book(seat, cc) =
    PRE
        seat : SEAT & cc : CUSTOMER & status(seat) = free
    THEN
        status(seat) := booked ||
        owner(seat) := cc ||
        sold := sold + 1
    END;

    cancel(seat) =
    PRE
        seat : dom(owner)
    THEN
        status(seat) := free ||
        owner := {seat} <<| owner ||
        sold := sold - 1
    END;

    ss <-- free_seats =
    BEGIN
        ss := card(status~[{free}])
    END;

    ok <-- can_book(cc) =
    PRE cc : CUSTOMER THEN
        IF sold < capacity & cc /: ran(owner) THEN
            ok := TRUE
        ELSIF sold = capacity THEN
            ok := FALSE
        ELSE
            ok := bool(card(owner~[{cc}]) < 4)
        END
    END;

    block_row(rr) =
    PRE rr : 1..rows THEN
        ANY seats WHERE
            seats <: row_of~[{rr}] & seats /\ dom(owner) = {}
        THEN
            status := status <+ (seats * {blocked})
        END
    END;

    choose_any =
    SELECT sold > 0 THEN
        skip
    WHEN sold = 0 THEN
        CHOICE sold := 0 OR sold := sold END
    END;

    report(kind) =
    PRE kind : 0..2 THEN
        CASE kind OF
            EITHER 0 THEN skip
            OR 1 THEN sold := max({sold, 0})
            ELSE sold := min({sold, capacity})
            END
        END
    END;

    rr <-- ratio =
    VAR total IN
        total := capacity;
        rr := sold / total
    END;

    greet = BEGIN skip END;

    count_down =
    VAR ii IN
        ii := 10;
        WHILE ii > 0 DO
            ii := ii - 1
        INVARIANT ii : NAT
        VARIANT ii
        END
    END;

    note = LET msg BE msg = "tab\t\"quoted\"" IN skip END;

    check = ASSERT sold <= MAXINT THEN skip END

END

# orders.4gl: list the open orders of a customer, Informix 4GL
-- TODO: page the output
{ The report layout
  is in orders.per }
DATABASE stores

GLOBALS
    DEFINE g_user CHAR(8)
END GLOBALS

MAIN
    DEFINE p_cust RECORD LIKE customer.*
    DEFINE p_total DECIMAL(10,2)
    DEFINE i INTEGER
    WHENEVER ERROR CONTINUE
    OPEN FORM f_orders FROM "orders"
    DISPLAY FORM f_orders
    LET p_total = 0
    DECLARE c_orders CURSOR FOR
        SELECT * FROM orders WHERE customer_num = p_cust.customer_num
    FOREACH c_orders INTO p_cust.*
        LET p_total = p_total + 1.5
        IF status = NOTFOUND THEN
            EXIT FOREACH
        END IF
    END FOREACH
    FOR i = 1 TO 3
        CALL show_total(p_total)
    END FOR
    CASE
        WHEN p_total > 100
            MESSAGE "big \"customer\""
        OTHERWISE
            MESSAGE 'ordinary'
    END CASE
END MAIN

FUNCTION show_total(p_amount)
    DEFINE p_amount DECIMAL(10,2)
    DISPLAY "Total: ", p_amount USING "###,##&.&&" AT 2, 1
    RETURN TRUE
END FUNCTION

* SPDX-License-Identifier: MIT
* Stock keeping with a local class.
REPORT zinventory.

TYPES: BEGIN OF ty_item,
         name  TYPE string,
         count TYPE i,
         price TYPE p LENGTH 8 DECIMALS 2,
       END OF ty_item,
       tt_items TYPE STANDARD TABLE OF ty_item WITH EMPTY KEY.

CONSTANTS gc_limit TYPE i VALUE 100.

CLASS lcl_stock DEFINITION DEFERRED.

CLASS lcl_stock DEFINITION FINAL.
  PUBLIC SECTION.
    METHODS add IMPORTING iv_name  TYPE string
                          iv_count TYPE i
                          iv_price TYPE p.
    METHODS total RETURNING VALUE(rv_total) TYPE p.
  PRIVATE SECTION.
    DATA mt_items TYPE tt_items.
ENDCLASS.

CLASS lcl_stock IMPLEMENTATION.
  METHOD add.
    IF lines( mt_items ) >= gc_limit.
      MESSAGE 'Stock is full' TYPE 'E'.
      RETURN.
    ELSEIF iv_count <= 0.
      RETURN.
    ENDIF.
    APPEND VALUE #( name = iv_name count = iv_count price = iv_price ) TO mt_items.
  ENDMETHOD.

  METHOD total.
    " TODO: cache the total
    LOOP AT mt_items ASSIGNING FIELD-SYMBOL(<ls_item>).
      rv_total = rv_total + <ls_item>-count * <ls_item>-price.
    ENDLOOP.
  ENDMETHOD.
ENDCLASS.

START-OF-SELECTION.
  DATA(lo_stock) = NEW lcl_stock( ).
  lo_stock->add( iv_name = `bolts` iv_count = 250 iv_price = '0.04' ).
  lo_stock->add( iv_name = 'it''s nuts' iv_count = 400 iv_price = '0.02' ).

  DATA lv_kind TYPE c LENGTH 1 VALUE 'T'.
  CASE lv_kind.
    WHEN 'F'.
      WRITE / 'food'.
    WHEN OTHERS.
      WRITE / 'tool'.
  ENDCASE.

  DATA(lv_text) = |Total: { lo_stock->total( ) } at { sy-datum DATE = ISO }\n|.
  WRITE / lv_text.

  DO 3 TIMES.
    WRITE / sy-index.
  ENDDO.

  DATA lv_n TYPE i VALUE 5.
  WHILE lv_n > 0.
    lv_n = lv_n - 1.
  ENDWHILE.

  TRY.
      DATA(lv_q) = 10 / lv_n.
    CATCH cx_sy_zerodivide INTO DATA(lx_error).
      WRITE / lx_error->get_text( ).
  ENDTRY.

  SELECT carrid, connid FROM spfli INTO TABLE @DATA(lt_flights) UP TO 10 ROWS.
  IF sy-subrc = 0 AND abap_true = xsdbool( lines( lt_flights ) > 0 ).
    WRITE / to_upper( 'done' ).
  ENDIF.

FORM show USING pv_text TYPE string.
  WRITE / pv_text.
ENDFORM.

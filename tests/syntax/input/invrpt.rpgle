     H* SPDX-License-Identifier: MIT
     H* Inventory report: fixed specifications, then a free-form block.
     HDFTACTGRP(*NO) ACTGRP(*CALLER) OPTION(*SRCSTMT)
     FINVMAST   IF   E           K DISK
     D count           S             10I 0 INZ(0)
      * A comment line in the fixed form.
      /free

       /copy qcpysrc,invproto

       dcl-f INVMAST disk(*ext) usage(*input) keyed;
       dcl-f QPRINT printer(132);

       dcl-c MAX_ITEMS 100;
       dcl-s total packed(11: 2) inz(0);
       dcl-s ratio float(8) inz(2.5);
       dcl-s name varchar(30);
       dcl-s today date inz(*sys);
       dcl-s flag ind inz(*off);
       dcl-s mask char(2) inz(x'0D25');

       dcl-ds item qualified;
         id zoned(6: 0);
         descr char(40);
         price packed(7: 2);
       end-ds;

       dcl-pr reportLine;
         text varchar(132) const;
       end-pr;

       // TODO: group the report by warehouse
       setll *loval INVMAST;
       read INVMAST;
       dow not %eof(INVMAST);
         count += 1;
         total += ONHAND * PRICE;
         if ONHAND = 0;
           reportLine('Out of stock: ' + %trim(DESCR));
         elseif ONHAND < 10;
           reportLine('Low stock: ' + %trim(DESCR) + ' (' + %char(ONHAND) + ')');
         else;
           flag = *on;
         endif;
         read INVMAST;
       enddo;

       select;
         when count = 0;
           reportLine('No items');
         when count > MAX_ITEMS;
           reportLine('Too many items');
         other;
           reportLine('Items: ' + %char(count));
       endsl;

       for count = 1 to 3;
         name = 'It''s line ' + %char(count);
       endfor;

       monitor;
         total = total / (count - count);
       on-error *all;
         reportLine('Division failed');
       endmon;

       exec sql select count(*) into :count from INVMAST where ONHAND = 0;
       exec sql
         update INVMAST set PRICE = PRICE * 1.1
          where DESCR like 'BOLT%';
       exsr closeDown;
       *inlr = *on;
       return;

       begsr closeDown;
         close *all;
       endsr;

       dcl-proc reportLine;
         dcl-pi *n;
           text varchar(132) const;
         end-pi;
         dsply %subst(text: 1: 52);
         return;
       end-proc;
      /end-free
     C                   EVAL      *INLR = *ON
     C                   RETURN

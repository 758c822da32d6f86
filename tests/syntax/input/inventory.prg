// SPDX-License-Identifier: MIT
// Stock keeping in xHarbour, with a class.
#include "hbclass.ch"
#define LIMIT 0xFF
#pragma -w3

/* TODO: persist the stock
   to a DBF file */
CLASS Stock
   DATA aItems INIT {}
   DATA hPrices INIT { => }
   CLASSDATA nInstances INIT 0
   METHOD New( cOwner ) CONSTRUCTOR
   METHOD Add( cName, nCount, nPrice )
   METHOD Total()
   METHOD Count() INLINE Len( ::aItems )
ENDCLASS

METHOD New( cOwner ) CLASS Stock
   ::nInstances++
   RETURN Self

METHOD Add( cName, nCount, nPrice ) CLASS Stock
   IF Len( ::aItems ) >= LIMIT
      RETURN .F.
   ENDIF
   AAdd( ::aItems, { cName, nCount } )
   ::hPrices[ cName ] := nPrice
   RETURN .T.

METHOD Total() CLASS Stock
   LOCAL nSum := 0, aItem
   FOR EACH aItem IN ::aItems
      nSum += aItem[ 2 ] * ::hPrices[ aItem[ 1 ] ]
   NEXT
   RETURN nSum

FUNCTION Main()
   LOCAL oStock := Stock():New( "north" )
   LOCAL cText := e"tab\there\n"
   LOCAL bShow := {|x| QOut( x ) }
   LOCAL nKind := 2
   LOCAL nMask := 0x0F
   LOCAL oError

   oStock:Add( "bolts", 250, 0.04 )
   oStock:Add( 'nuts', 400, .02 )

   SWITCH nKind
   CASE 1
      ? "food"
      EXIT
   OTHERWISE
      ? "tool"
   ENDSWITCH

   TRY
      Eval( bShow, hb_ntos( oStock:Total() ) )
   CATCH oError
      ? "failed:", oError:Description
   FINALLY
      ? "done"
   END

   WITH OBJECT oStock
      ? :Count(), @nKind
   END

   DO WHILE nKind > 0
      nKind--
   ENDDO

   IF hb_IsString( cText ) .AND. .NOT. Empty( cText )
      ? cText, hb_ValToExp( { 1, 2, 3 } ), NIL
   ELSEIF nKind == 0
      ? [bracket string]
   ELSE
      ? "nothing"
   ENDIF
   * A star comment line.
   RETURN NIL  && done

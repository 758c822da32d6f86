// SPDX-License-Identifier: MIT
/** Grammar of the report query language: SELECT ... FROM ... WHERE. */
grammar Query;

options {
    caseInsensitive = true;
}

tokens { INDENT, DEDENT }

channels { COMMENTS }

@header {
package org.orvane.query;

import java.util.ArrayList;
}

@parser::members {
    /* Counts the columns seen, for the error messages. */
    private int columnCount = 0;

    private boolean isReserved(String name) {
        return name.equals("select") || name.equals("from");
    }
}

// TODO: add ORDER BY and LIMIT
query
    : SELECT columns FROM table=IDENT whereClause? EOF  # SelectQuery
    ;

columns
    : STAR                                   # AllColumns
    | cols+=column (COMMA cols+=column)*     # ColumnList
    ;

column returns [String name]
    : id=IDENT { $name = $id.text; columnCount++; }
    | STRING   { $name = $STRING.text.substring(1, $STRING.text.length() - 1); }
    ;

whereClause
    : WHERE expr
    ;

expr locals [int depth = 0]
    : NOT expr                               # NotExpr
    | left=expr op=(AND | OR) right=expr     # LogicalExpr
    | expr (LT | LE | GT | GE | EQ) expr     # CompareExpr
    | LPAREN expr RPAREN                     # ParenExpr
    | atom                                   # AtomExpr
    ;

atom
    : INT
    | FLOAT
    | STRING
    | IDENT {!isReserved($IDENT.text)}?
    ;

limited[int max]
    : INT {$INT.int <= $max}?
    ;

SELECT : 'select' ;
FROM   : 'from' ;
WHERE  : 'where' ;
AND    : 'and' ;
OR     : 'or' ;
NOT    : 'not' ;

LT : '<' ;
LE : '<=' ;
GT : '>' ;
GE : '>=' ;
EQ : '=' ;

LPAREN : '(' ;
RPAREN : ')' ;
COMMA  : ',' ;
STAR   : '*' ;

INT    : DIGIT+ ;
FLOAT  : DIGIT+ '.' DIGIT* EXPONENT? ;
STRING : '\'' ( ~['\\\r\n] | '\\' . )* '\'' ;
IDENT  : [a-z_] [a-z_0-9]* ;

fragment DIGIT    : [0-9] ;
fragment EXPONENT : 'e' [+-]? DIGIT+ ;
fragment LETTER   : [\p{Letter}] | '\u00E9' ;

LINE_COMMENT : '--' ~[\r\n]* -> channel(COMMENTS) ;
BLOCK_COMMENT : '/*' .*? '*/' -> skip ;
WS : [ \t\r\n]+ -> skip ;

OPEN_TEMPLATE : '{{' -> pushMode(TEMPLATE) ;

mode TEMPLATE;

CLOSE_TEMPLATE : '}}' -> popMode ;
TEMPLATE_TEXT  : ~[}]+ -> type(STRING) ;
ANY            : . -> more ;

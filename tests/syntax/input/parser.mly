/* parser.mly: grammar of the report query language.
   FIXME: the precedence of NOT is lower than the manual says. */
%{
  open Ast

  (* Builds a binary node and keeps the operator's position. *)
  let binop op l r pos = { node = Binop (op, l, r); loc = pos }
%}

%token <int> INT
%token <float> FLOAT
%token <string> IDENT STRING
%token SELECT FROM WHERE AND OR NOT
%token LT LE GT GE EQ
%token LPAREN RPAREN COMMA STAR
%token EOF

%left OR
%left AND
%nonassoc NOT
%nonassoc LT LE GT GE EQ

%start query
%type <Ast.query> query
%type <Ast.expr list -> Ast.expr> wrap

%%

query:
  | SELECT columns FROM IDENT where_clause EOF
      { { columns = $2; table = $4; filter = $5 } }
  ;

columns:
  | STAR                    { [] }
  | column_list             { List.rev $1 }
  ;

column_list:
  | IDENT                   { [ $1 ] }
  | column_list COMMA IDENT { $3 :: $1 }
  ;

where_clause:
  | /* empty */             { None }
  | WHERE expr              { Some $2 }
  ;

expr:
  | expr AND expr           { binop And $1 $3 $startpos }
  | expr OR expr            { binop Or $1 $3 $startpos }
  | NOT expr %prec NOT      { { node = Not $2; loc = $startpos } }
  | expr LT expr            { binop Lt $1 $3 $startpos }
  | expr EQ expr            { binop Eq $1 $3 $startpos }
  | LPAREN expr RPAREN      { $2 }
  | atom                    { $1 }
  ;

atom:
  | INT                     { { node = Int $1; loc = $startpos } }
  | FLOAT                   { { node = Float $1; loc = $startpos } }
  | STRING                  { { node = Str $1; loc = $startpos } }
  | IDENT                   { { node = Column $1; loc = $startpos } }
  ;

wrap:
  | (* nothing *)           { fun es -> { node = Tuple es; loc = Lexing.dummy_pos } }
  ;

%%

(* Reads a whole query from a string; raises on a syntax error. *)
let parse_string s =
  let lexbuf = Lexing.from_string s in
  try query Lexer.token lexbuf
  with Parsing.Parse_error ->
    failwith (Printf.sprintf "syntax error at %d" lexbuf.Lexing.lex_curr_pos)

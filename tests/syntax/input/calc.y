/* calc.y: a desk calculator with variables, for the scanner in calc.l.
   FIXME: unary minus binds tighter than the manual promises. */
%{
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

static std::map<std::string, double> variables;
int yylex();
void yyerror(const char *message);
%}

%code requires {
  struct Location { int line; int column; };
}

%define parse.error verbose
%define api.prefix {calc}
%locations
%expect 0

%union {
  int ival;
  double fval;
  char *sval;
}

%token <ival> INTEGER
%token <fval> FLOAT
%token <sval> IDENT STRING
%token IF "if" THEN "then" ELSE "else"
%token LE GE POWER NEWLINE
%token END 0 "end of \"file\""
%type <fval> expr statement

%right '='
%left '+' '-'
%left '*' '/'
%right POWER
%precedence NEG

%start input

%%

input:
    %empty
  | input line
  ;

line:
    NEWLINE
  | statement NEWLINE        { std::printf("%g\n", $1); }
  | error NEWLINE            { yyerrok; }
  ;

statement:
    expr                     { $$ = $1; }
  | IDENT '=' expr           { variables[$1] = $3; $$ = $3; free($1); }
  | IF expr THEN expr ELSE expr
                             { $$ = $2 != 0 ? $4 : $6; }
  ;

expr[result]:
    INTEGER                  { $result = $1; }
  | FLOAT                    { $$ = $1; }
  | IDENT                    {
                               auto it = variables.find($1);
                               if (it == variables.end()) {
                                 yyerror("unknown variable");
                                 $$ = 0;
                               } else {
                                 $$ = it->second;
                               }
                               free($1);
                             }
  | expr[left] '+' expr[right] { $$ = $left + $right; }
  | expr '-' expr            { $$ = $1 - $3; }
  | expr '*' expr            { $$ = $1 * $3; }
  | expr '/' expr            { if ($3 == 0) { yyerror("division by zero"); $$ = 0; } else $$ = $1 / $3; }
  | expr POWER expr          { $$ = std::pow($1, $3); }
  | '-' expr %prec NEG       { $$ = -$2; }
  | '(' expr ')'             { $$ = $2; @$ = @2; }
  ;

%%

// Reports a syntax error with the line the scanner reached.
void yyerror(const char *message)
{
    std::fprintf(stderr, "error: %s\n", message);
}

int main()
{
    return yyparse();
}

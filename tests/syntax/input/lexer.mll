(* lexer.mll: tokens of the report query language.
   TODO: report the column of an unterminated string. *)
{
  open Parser

  exception Error of string

  let keywords = Hashtbl.create 16
  let () =
    List.iter (fun (k, t) -> Hashtbl.add keywords k t)
      [ "select", SELECT; "from", FROM; "where", WHERE; "and", AND ]

  let buffer = Buffer.create 64
}

let digit = ['0'-'9']
let alpha = ['a'-'z' 'A'-'Z' '_']
let ident = alpha (alpha | digit | '\'')*
let blank = [' ' '\t']+
let newline = '\r'? '\n'
let hex = "0x" ['0'-'9' 'a'-'f' 'A'-'F']+
let not_quote = [^ '"' '\\']

rule token = parse
  | blank          { token lexbuf }
  | newline        { Lexing.new_line lexbuf; token lexbuf }
  | "--" [^ '\n']* { token lexbuf }
  | digit+ as n    { INT (int_of_string n) }
  | hex as h       { INT (int_of_string h) }
  | digit+ '.' digit* as f { FLOAT (float_of_string f) }
  | ident as id
      { match Hashtbl.find_opt keywords (String.lowercase_ascii id) with
        | Some t -> t
        | None -> IDENT id }
  | '"'            { Buffer.clear buffer; string lexbuf; STRING (Buffer.contents buffer) }
  | "<="           { LE }
  | ">="           { GE }
  | '<'            { LT }
  | '>'            { GT }
  | '='            { EQ }
  | '(' | ')' as c { if c = '(' then LPAREN else RPAREN }
  | ','            { COMMA }
  | '*'            { STAR }
  | "(*"           { comment 1 lexbuf }
  | eof            { EOF }
  | _ as c         { raise (Error (Printf.sprintf "unexpected %C" c)) }

and string = parse
  | '"'            { () }
  | "\\n"          { Buffer.add_char buffer '\n'; string lexbuf }
  | "\\\""         { Buffer.add_char buffer '"'; string lexbuf }
  | '\\' (_ as c)  { Buffer.add_char buffer c; string lexbuf }
  | not_quote+ as s { Buffer.add_string buffer s; string lexbuf }
  | eof            { raise (Error "unterminated string") }

and comment depth = parse
  | "*)"           { if depth = 1 then token lexbuf else comment (depth - 1) lexbuf }
  | "(*"           { comment (depth + 1) lexbuf }
  | newline        { Lexing.new_line lexbuf; comment depth lexbuf }
  | eof            { raise (Error "unterminated comment") }
  | _              { comment depth lexbuf }

and skip_line = shortest
  | _* newline     { { lexbuf with Lexing.lex_abs_pos = 0 } |> ignore }

{
  let tokens_of_string s =
    let lexbuf = Lexing.from_string s in
    let rec loop acc =
      match token lexbuf with
      | EOF -> List.rev acc
      | t -> loop (t :: acc)
    in
    loop []

  let position = { Lexing.dummy_pos with pos_lnum = 1 }
}

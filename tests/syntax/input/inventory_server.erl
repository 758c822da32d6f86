%%% SPDX-License-Identifier: Apache-2.0
%%% @doc A small stock server: keeps counts per item and warns when an
%%% item runs low.
%%% @author Velloram contributors
%%% @end
-module(inventory_server).
-behaviour(gen_server).

-export([start_link/0, add/2, take/2, report/0]).
-export([init/1, handle_call/3, handle_cast/2, handle_info/2]).

-include_lib("kernel/include/logger.hrl").

-define(SERVER, ?MODULE).
-define(LOW_WATER, 10).
-ifdef(TEST).
-define(LOG(Fmt, Args), io:format(Fmt, Args)).
-else.
-define(LOG(Fmt, Args), ok).
-endif.

-record(item, {name :: atom(), count = 0 :: non_neg_integer(), price = 0.0 :: float()}).
-record(state, {items = #{} :: #{atom() => #item{}}, log = [] :: list()}).

-type reply() :: {ok, non_neg_integer()} | {error, term()}.
-spec add(atom(), pos_integer()) -> reply().

%% @doc Starts the server and links it to the caller.
start_link() ->
    gen_server:start_link({local, ?SERVER}, ?MODULE, [], []).

add(Name, Count) when is_atom(Name), Count > 0 ->
    gen_server:call(?SERVER, {add, Name, Count}).

take(Name, Count) ->
    gen_server:call(?SERVER, {take, Name, Count}, 5_000).

report() ->
    gen_server:call(?SERVER, report).

init([]) ->
    process_flag(trap_exit, true),
    {ok, #state{}}.

handle_call({add, Name, Count}, _From, #state{items = Items} = State) ->
    Item = maps:get(Name, Items, #item{name = Name}),
    New = Item#item{count = Item#item.count + Count},
    {reply, {ok, New#item.count}, State#state{items = Items#{Name => New}}};
handle_call({take, Name, Count}, _From, State = #state{items = Items}) ->
    case maps:find(Name, Items) of
        {ok, #item{count = Have} = Item} when Have >= Count ->
            Left = Have - Count,
            if
                Left < ?LOW_WATER -> ?LOG("~p is low: ~b left~n", [Name, Left]);
                true -> ok
            end,
            {reply, {ok, Left}, State#state{items = Items#{Name := Item#item{count = Left}}}};
        {ok, _} ->
            {reply, {error, not_enough}, State};
        error ->
            {reply, {error, {unknown, Name}}, State}
    end;
handle_call(report, _From, State) ->
    Lines = [io_lib:format("~-12s ~5w ~8.2f~n", [N, C, P])
             || #item{name = N, count = C, price = P} <- maps:values(State#state.items)],
    {reply, lists:flatten(Lines), State};
handle_call(_Other, _From, State) ->
    {reply, {error, 'unknown request'}, State}.

handle_cast(_Msg, State) ->
    {noreply, State}.

handle_info({'EXIT', _Pid, Reason}, State) ->
    ?LOG("linked process ended: ~p~n", [Reason]),
    {noreply, State};
handle_info(_Info, State) ->
    {noreply, State}.

%% Binaries: a record header is a 16-bit length, a tag and the payload.
%% TODO: check the tag against the known list.
encode(Tag, Payload) when is_binary(Payload) ->
    Size = byte_size(Payload),
    <<Size:16/big-unsigned-integer, Tag:8, Payload/binary>>.

decode(<<Size:16, Tag:8, Rest/binary>>) ->
    <<Payload:Size/binary, Tail/binary>> = Rest,
    {Tag, Payload, Tail}.

numbers() ->
    [16#FF, 2#1010, 8#777, 36#ZZ, 1_000_000, 3.14, 6.02e23, 1.0e-9,
     $a, $\n, $\s, $\x{1F600}, $\\, $ ].

escapes() ->
    {"tab\there \"quoted\" \x41\101 \^G", ~"binary \n", ~B"verbatim \d+"}.

wait(Timeout) ->
    receive
        {done, Result} -> Result;
        stop -> exit(normal)
    after Timeout ->
        throw(timeout)
    end.

safe_div(A, B) ->
    try A div B of
        Q -> {ok, Q}
    catch
        error:badarith -> {error, zero};
        throw:Term -> {thrown, Term}
    after
        ok
    end.

flags(X) ->
    (X band 16#0F) bor (X bsl 4) bxor bnot X,
    X rem 3 =:= 0 andalso X =/= 9 orelse not (X == 1).

adders() ->
    Add = fun(X, Y) -> X + Y end,
    Twice = fun (F) -> fun(X) -> F(F(X)) end end,
    Len = fun erlang:length/1,
    Len(lists:map(fun ?MODULE:double/1, [Add(1, 2), (Twice(fun double/1))(3)])).

double(X) -> X * 2.

doc() ->
    """
    Stock report ~p
      "quoted" text and \n stay as written
    """.

block() ->
    begin
        self() ! {tick, node(), make_ref()},
        undefined
    end.

-- SPDX-License-Identifier: MIT
port module Counter exposing (Model, Msg(..), init, update, view, main)

{-| A counter with a history of its values.

@docs Model, Msg, init, update, view

Use `Counter.init` to start. {- Nested comments are fine. -}
-}

import Browser
import Dict exposing (Dict)
import Html exposing (Html, button, div, text)
import Html.Attributes as Attr
import Html.Events exposing (onClick)


{- The model keeps every value it has had.
   TODO: cap the history at a hundred entries.
-}
type alias Model =
    { count : Int
    , history : List Int
    , step : Float
    , labels : Dict String String
    }


type Msg
    = Increment
    | Decrement
    | Reset
    | SetStep Float


init : Model
init =
    { count = 0
    , history = []
    , step = 1.5
    , labels = Dict.fromList [ ( "title", "Counter" ) ]
    }


update : Msg -> Model -> Model
update msg model =
    case msg of
        Increment ->
            { model | count = model.count + 1, history = model.count :: model.history }

        Decrement ->
            if model.count > 0 then
                { model | count = model.count - 1 }

            else
                model

        Reset ->
            init

        SetStep s ->
            { model | step = clamp 0.5 1.0e2 s }


describe : Int -> String
describe n =
    let
        parity =
            if modBy 2 n == 0 then "even" else "odd"

        mask =
            Maybe.withDefault 0xFF (Just 0x0F)

        visible =
            True && not False
    in
    String.fromInt n ++ " is " ++ parity ++ " (" ++ String.fromInt (n |> max mask) ++ ")"


separator : Char
separator =
    '\t'


quote : Char
quote =
    '\''


help : String
help =
    """
Press "+" to count up, "-" to count down.
Emoji: \u{1F600}
"""


view : Model -> Html Msg
view model =
    div [ Attr.class "counter" ]
        [ button [ onClick Decrement ] [ text "-" ]
        , div [] [ text (describe model.count ++ "\n") ]
        , button [ onClick Increment ] [ text "+" ]
        , text (Maybe.withDefault "" (Dict.get "title" model.labels))
        , if List.isEmpty model.history then text "no history" else text "history kept"
        ]


main : Program () Model Msg
main =
    Browser.sandbox { init = init, update = update, view = view }


port notify : String -> Cmd msg

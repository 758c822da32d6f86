# SPDX-License-Identifier: MIT
# The opening chapter.  TODO: add the rain sound.

define e = Character("Eileen", color="#c8ffc8")
define m = Character("Me")
default affection = 0
default met_before = False
default flags = 0x1F

image bg park = "images/park.jpg"
image eileen happy = "images/eileen_happy.png"

init python:
    import random

    def mood(score):
        """Returns a word for the current affection."""
        if score > 5:
            return "warm"
        return "cool"

init -1 python:
    CHAPTER_COUNT = 0x0A

transform slide_in:
    xalign -0.5
    linear 0.75 xalign 0.5

screen score_panel():
    frame:
        xalign 1.0
        vbox:
            spacing 4
            text "Affection: [affection]" size 18
            textbutton "Quit" action Quit(confirm=True)

label start:
    scene bg park with fade
    play music "audio/theme.ogg" fadein 2.0
    show eileen happy at slide_in

    e "Hello! It's a {b}lovely{/b} day, isn't it?"
    m "It is. I didn't expect to see you here."
    e "Call me Eileen. {i}Everyone{/i} does.\nAnd you are [m.name]?"

    $ affection += 1
    $ met_before = random.choice([True, False])

    menu:
        "Compliment her":
            $ affection += 2
            e "Oh, thank you!"
        "Talk about the weather" if not met_before:
            e "Yes, the sun {w=0.5}is nice."
        "Leave":
            jump leave_park

    if affection >= 3:
        call show_panel from _call_panel
    elif affection == 0:
        pass
    else:
        "Nothing happens. [[Really.]"

    python:
        mood_now = mood(affection)
        renpy.notify("Mood: " + mood_now)

    e "I feel [mood_now] about this."
    stop music fadeout 1.5
    return

label show_panel:
    show screen score_panel
    pause 2
    hide screen score_panel
    return

label leave_park:
    hide eileen with dissolve
    """
    You walk home alone.

    The park stays quiet behind you.
    """
    jump expression "chapter_%d" % CHAPTER_COUNT

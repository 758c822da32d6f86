// SPDX-License-Identifier: MIT
// A door that opens on touch and closes after a delay.
// TODO: remember the owner's access list in the object description.

integer CHANNEL = -0x2A;
float CLOSE_DELAY = 5.0;
float OPEN_ANGLE = 90.;
vector OFFSET = <0.0, 0.5, 0.0>;
rotation closedRot;
integer isOpen = FALSE;
key owner;
list allowed = ["Alice Resident", "Bob Resident"];
string message = "Door \"front\" is\tready\n";

/* Block comment: the door swings around its hinge.
   FIXME: the hinge offset is wrong for scaled prims. */
swing(integer open)
{
    rotation step = llEuler2Rot(<0.0, 0.0, OPEN_ANGLE * DEG_TO_RAD>);
    if (open)
        llSetLocalRot(step * closedRot);
    else
        llSetLocalRot(closedRot);
    isOpen = open;
}

integer canOpen(key who)
{
    string name = llKey2Name(who);
    return who == owner || llListFindList(allowed, [name]) != -1;
}

default
{
    state_entry()
    {
        owner = llGetOwner();
        closedRot = llGetLocalRot();
        llListen(CHANNEL, "", NULL_KEY, "");
        llSetText(message, <1.0, 1.0, 1.0>, 1.0);
    }

    touch_start(integer total)
    {
        integer i;
        for (i = 0; i < total; ++i)
        {
            key who = llDetectedKey(i);
            if (!canOpen(who))
            {
                llRegionSayTo(who, PUBLIC_CHANNEL, "Sorry, locked.");
                jump done;
            }
            swing(!isOpen);
            llSetTimerEvent(CLOSE_DELAY);
        }
        @done;
    }

    listen(integer channel, string name, key id, string text)
    {
        if (llToLower(text) == "lock")
            state locked;
    }

    timer()
    {
        llSetTimerEvent(0);
        if (isOpen) swing(FALSE);
    }

    changed(integer change)
    {
        if (change & CHANGED_OWNER) llResetScript();
    }
}

state locked
{
    state_entry()
    {
        llOwnerSay("Locked. Say 'unlock' on channel " + (string)CHANNEL);
        llListen(CHANNEL, "", owner, "unlock");
    }

    listen(integer channel, string name, key id, string text)
    {
        state default;
    }
}

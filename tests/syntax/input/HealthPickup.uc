// SPDX-License-Identifier: MIT
// A pickup that restores health.  TODO: scale the amount with difficulty.
#exec AUDIO IMPORT FILE="Sounds\Heal.wav" NAME="HealSound" GROUP="Pickups"
`define MAX_HEALTH 199

/**
 * Restores health to the pawn that touches it.
 * @see Pickup
 */
class HealthPickup extends Pickup
    placeable
    config(Game);

var() config int HealAmount;
var() float RespawnDelay;
var() bool bSuperHeal;
var name PickupTag;
var localized string PickupMessage;
var array<Pawn> RecentTouchers;

struct HealRecord
{
    var Pawn Who;
    var int Amount;
};

replication
{
    reliable if (Role == ROLE_Authority)
        bSuperHeal;
}

/* Block comment: states drive the pickup's life cycle.
   FIXME: Touch can fire twice in one tick. */
auto state Pickup
{
    simulated function Touch(Actor Other)
    {
        local Pawn P;
        local int NewHealth;

        P = Pawn(Other);
        if (P == None || !P.IsA('Pawn'))
            return;
        NewHealth = Clamp(P.Health + HealAmount, 0, bSuperHeal ? 199 : 100);
        if (NewHealth <= P.Health)
        {
            Log("already at full health:" @ P.Name);
            return;
        }
        P.Health = NewHealth;
        PlaySound(Sound'HealSound');
        RecentTouchers[RecentTouchers.Length] = P;
        GotoState('Sleeping');
    }
}

state Sleeping
{
    ignores Touch;

Begin:
    Sleep(RespawnDelay);
    GotoState('Pickup');
}

function int CountNearby(float Radius)
{
    local Pawn P;
    local int Count, i;

    foreach RadiusActors(class'Pawn', P, Radius)
        Count++;
    for (i = 0; i < RecentTouchers.Length; i++)
    {
        switch (RecentTouchers[i].Health)
        {
            case 0:
                break;
            default:
                Count += 1;
        }
    }
    while (Count > 0x10)
        Count /= 2;
    return Count;
}

defaultproperties
{
    HealAmount=25
    RespawnDelay=30.0
    bSuperHeal=false
    PickupTag=HealthPack
    PickupMessage="You picked up a \"health\" pack"
}

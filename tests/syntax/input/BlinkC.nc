// SPDX-License-Identifier: MIT
/* Blinks the three LEDs at different rates. TODO: use a single timer. */
#include "Timer.h"
#define PERIOD 250

module BlinkC @safe()
{
  uses interface Timer<TMilli> as Timer0;
  uses interface Timer<TMilli> as Timer1;
  uses interface Leds;
  uses interface Boot;
  provides interface StdControl;
}
implementation
{
  uint8_t counter = 0;
  norace bool busy = FALSE;

  task void report();

  event void Boot.booted()
  {
    call Timer0.startPeriodic(PERIOD);
    call Timer1.startPeriodic(PERIOD * 2);
  }

  event void Timer0.fired()
  {
    atomic {
      counter++;
    }
    call Leds.led0Toggle();
    post report();
  }

  event void Timer1.fired()
  {
    call Leds.led1Toggle();
  }

  command error_t StdControl.start()
  {
    if (busy)
      return EBUSY;
    busy = TRUE;
    return SUCCESS;
  }

  command error_t StdControl.stop()
  {
    busy = FALSE;
    return SUCCESS;
  }

  task void report()
  {
    uint16_t value = counter * 0x10;
    float ratio = 1.5f;
    dbg("Blink", "counter %d value %u ratio %f\n", counter, value, ratio);
    signal StdControl.start();
  }

  async event void Leds.changed(uint8_t mask) { }
}

configuration BlinkAppC
{
}
implementation
{
  components MainC, BlinkC, LedsC;
  components new TimerMilliC() as Timer0;
  components new TimerMilliC() as Timer1;

  BlinkC -> MainC.Boot;
  BlinkC.Timer0 -> Timer0;
  BlinkC.Timer1 -> Timer1;
  BlinkC.Leds -> LedsC;
  LedsC.Leds <- BlinkC;
}

// SPDX-License-Identifier: MIT
// A counter class and a small program using it, in ilasm syntax.
.assembly extern mscorlib
{
  .publickeytoken = (B7 7A 5C 56 19 34 E0 89)
  .ver 4:0:0:0
}
.assembly Counter
{
  .ver 1:0:0:0
}
.module Counter.exe

/* TODO: make the step configurable */
.class public auto ansi beforefieldinit Example.Counter
       extends [mscorlib]System.Object
{
  .field private int32 'value'
  .field private static literal int32 Limit = int32(0x10)
  .field private static literal bool Enabled = bool(true)

  .method public hidebysig specialname rtspecialname
          instance void .ctor() cil managed
  {
    .maxstack 8
    ldarg.0
    call       instance void [mscorlib]System.Object::.ctor()
    ret
  }

  .method public hidebysig instance bool Increment() cil managed
  {
    .maxstack 2
    .locals init (int32 V_0)
    ldarg.0
    ldfld      int32 Example.Counter::'value'
    ldc.i4.s   16
    bge.s      IL_full
    ldarg.0
    dup
    ldfld      int32 Example.Counter::'value'
    ldc.i4.1
    add
    stfld      int32 Example.Counter::'value'
    ldc.i4.1
    ret
  IL_full:
    ldc.i4.0
    ret
  }

  .method public hidebysig instance float64 Ratio() cil managed
  {
    ldarg.0
    ldfld      int32 Example.Counter::'value'
    conv.r8
    ldc.r8     2.5
    div
    ret
  }
}

.class private auto ansi Example.Program extends [mscorlib]System.Object
{
  .method private hidebysig static void Main(string[] args) cil managed
  {
    .entrypoint
    .maxstack 2
    .locals init (class Example.Counter V_0, bool V_1)
    newobj     instance void Example.Counter::.ctor()
    stloc.0
  IL_loop:
    ldloc.0
    callvirt   instance bool Example.Counter::Increment()
    brtrue.s   IL_loop
    ldstr      "Counter is full\t(limit reached)"
    call       void [mscorlib]System.Console::WriteLine(string)
    ldc.i4.m1
    pop
    ldnull
    pop
    ret
  }
}

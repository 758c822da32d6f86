--  SPDX-License-Identifier: MIT
--  A bounded queue shared between tasks.
pragma Ada_2022;
with Ada.Text_IO; use Ada.Text_IO;

procedure Queues is

   Capacity : constant := 16#10#;
   Mask     : constant := 2#1111_0000#;
   Rate     : constant Float := 1.5E-3;
   Limit    : constant := 1_000;

   type Index is mod Capacity;
   type Buffer is array (Index) of Integer;

   type Stats is record
      Count : Natural := 0;
      Peak  : Natural := 0;
   end record;

   type Empty_Record is null record;

   protected type Queue is
      entry Put (Item : in Integer);
      entry Get (Item : out Integer);
      function Length return Natural;
   private
      Data        : Buffer;
      First, Last : Index := 0;
      Size        : Natural := 0;
   end Queue;

   protected body Queue is
      entry Put (Item : in Integer) when Size < Capacity is
      begin
         Data (Last) := Item;
         Last := Last + 1;
         Size := Size + 1;
      end Put;

      entry Get (Item : out Integer) when Size > 0 is
      begin
         Item := Data (First);
         First := First + 1;
         Size := Size - 1;
      end Get;

      function Length return Natural is (Size);
   end Queue;

   Q : Queue;
   S : Stats;

   task Producer;
   task body Producer is
   begin
      for I in 1 .. 20 loop
         Q.Put (I * 2);
      end loop;
   end Producer;

   --  TODO: stop the consumer cleanly
   task Consumer is
      entry Stop;
   end Consumer;

   task body Consumer is
      Value : Integer;
   begin
      loop
         select
            accept Stop do
               Put_Line ("stopping");
            end Stop;
            exit;
         or
            delay 0.5;
         end select;
         Q.Get (Value);
         S.Count := S.Count + 1;
         if Value > S.Peak then
            S.Peak := Value;
         elsif Value = 0 then
            null;
         end if;
      end loop;
   end Consumer;

   C : Character := 'x';
   Name : String := "say ""hi""";
begin
   case C is
      when 'a' .. 'z' => Put_Line ("lower");
      when others => Put_Line ("other");
   end case;
   Put_Line (Name & Integer'Image (Limit) & Boolean'Image (True));
   Put_Line (Natural'Image (Mask) & Float'Image (Rate));
   Put_Line ((if Limit > 0 then "some" else "none"));
   Consumer.Stop;
end Queues;

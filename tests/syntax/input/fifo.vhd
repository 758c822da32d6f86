-- SPDX-License-Identifier: MIT
-- Synchronous FIFO with almost-full flag and a small checking testbench.
-- TODO: add a gray-coded dual-clock variant.

library IEEE;
use ieee.std_logic_1164.all;
use IEEE.NUMERIC_STD.ALL;
use std.textio.all;

package fifo_pkg is
    constant DEPTH_LOG2 : natural := 4;
    subtype word_t is std_logic_vector(7 downto 0);
    type mem_t is array (0 to 2**DEPTH_LOG2 - 1) of word_t;
    type status_t is record
        full  : boolean;
        empty : boolean;
        level : natural range 0 to 16#10#;
    end record status_t;
    function parity(w : word_t) return std_logic;
    pure function "+"(a : status_t; n : integer) return status_t;
    procedure clear(signal s : out status_t);
end package fifo_pkg;

package byte_fifo_pkg is new work.generic_fifo_pkg generic map (WIDTH => 8);

package body fifo_pkg is
    function parity(w : word_t) return std_logic is
        variable p : std_logic := '0';
    begin
        for i in w'range loop
            p := p xor w(i);
        end loop;
        return p;
    end function parity;

    pure function "+"(a : status_t; n : integer) return status_t is
    begin
        return (full => a.full, empty => a.empty, level => a.level + n);
    end function;

    procedure clear(signal s : out status_t) is
    begin
        s <= (full => false, empty => true, level => 0);
    end procedure clear;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.fifo_pkg.all;

entity sync_fifo is
    generic (
        ALMOST : natural := 12;
        RESET_VALUE : word_t := X"00"
    );
    port (
        clk, rst  : in  std_logic;
        wr_en     : in  std_logic;
        rd_en     : in  std_logic;
        din       : in  word_t;
        dout      : out word_t;
        almost_full : out std_logic
    );
end entity sync_fifo;

architecture rtl of sync_fifo is
    signal mem    : mem_t := (others => RESET_VALUE);
    signal wr_ptr, rd_ptr : unsigned(DEPTH_LOG2 - 1 downto 0) := (others => '0');
    signal count  : integer range 0 to 2#1_0000# := 0;
    constant MASK : std_logic_vector(11 downto 0) := 12UX"F0";
    constant DELAY : time := 1.5 ns;
    attribute keep : boolean;
    attribute keep of count : signal is true;
    function max_word is new work.generic_max generic map (T => word_t);
begin
    almost_full <= '1' when count >= ALMOST else '0';

    writer : process (clk) is
    begin
        if rising_edge(clk) then
            if rst = '1' then
                wr_ptr <= (others => '0');
            elsif wr_en = '1' and count /= mem'length then
                mem(to_integer(wr_ptr)) <= din after DELAY;
                wr_ptr <= wr_ptr + 1;
            end if;
        end if;
    end process writer;

    reader : process (clk)
        variable next_count : integer;
    begin
        if clk'event and clk = '1' then
            next_count := count;
            case std_logic_vector'(wr_en & rd_en) is
                when "10"   => next_count := count + 1;
                when "01"   => next_count := count - 1;
                when others => null;
            end case;
            if rd_en = '1' then
                dout <= mem(to_integer(rd_ptr));
                rd_ptr <= rd_ptr + 1;
            end if;
            count <= next_count;
        end if;
    end process;

    /* Debug taps, left in for simulation only;
       FIXME: guard with a generic. */
    taps : for i in 0 to 3 generate
        signal tap : std_logic;
    begin
        tap <= mem(i)(0) xor parity(mem(i));
    end generate taps;

    flags : block is
        signal full_i : std_logic;
    begin
        full_i <= '1' when count = 2**DEPTH_LOG2 else '0';
    end block flags;

    checks : if ALMOST < 16 generate
        assert ALMOST > 0 report "ALMOST must be positive" severity failure;
    else generate
        assert false report "ALMOST too large" severity warning;
    end generate;
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;

entity sync_fifo_tb is
end entity;

architecture sim of sync_fifo_tb is
    component sync_fifo is
        port (clk, rst, wr_en, rd_en : in std_logic;
              din : in std_logic_vector(7 downto 0);
              dout : out std_logic_vector(7 downto 0);
              almost_full : out std_logic);
    end component;
    signal clk : std_logic := '0';
    signal rst, wr, rd, af : std_logic := '1';
    signal d_in, d_out : std_logic_vector(7 downto 0) := B"0000_0000";
    signal \weird name\ : bit := '1';
begin
    clk <= not clk after 5 ns;

    dut : component sync_fifo
        port map (clk => clk, rst => rst, wr_en => wr, rd_en => rd,
                  din => d_in, dout => d_out, almost_full => af);

    stimulus : process
        variable l : line;
    begin
        wait for 20 NS;
        rst <= '0';
        for n in 0 to 15 loop
            d_in <= std_logic_vector(to_unsigned(n * 3, 8));
            wr <= '1';
            wait until rising_edge(clk);
        end loop;
        wr <= '0';
        write(l, string'("level after fill: "));
        write(l, now);
        writeline(output, l);
        while af = '1' loop
            rd <= '1';
            wait until falling_edge(clk);
        end loop;
        report "done at " & time'image(now) & " with ""quotes""" severity note;
        wait;
    end process stimulus;
end architecture sim;

configuration fifo_tb_cfg of sync_fifo_tb is
    for sim
        for dut : sync_fifo
            use entity work.sync_fifo(rtl);
        end for;
    end for;
end configuration fifo_tb_cfg;

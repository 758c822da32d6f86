// fifo_env.sv: a small UVM-free test bench for the byte FIFO.
`timescale 1ns / 1ps
`include "fifo_defs.svh"

package fifo_pkg;
    typedef enum logic [1:0] {IDLE, PUSH, POP} op_e;
    typedef struct packed {
        op_e        op;
        logic [7:0] data;
    } item_t;
    parameter int DEPTH = 16;
endpackage

interface fifo_if (input logic clk);
    logic       push, pop, full, empty;
    logic [7:0] wdata, rdata;
    modport dut (input push, pop, wdata, output full, empty, rdata);
    clocking cb @(posedge clk);
        default input #1step output #2ns;
        output push, pop, wdata;
        input full, empty, rdata;
    endclocking
endinterface

class driver;
    virtual fifo_if vif;
    rand fifo_pkg::item_t item;
    int unsigned sent = 0;
    mailbox #(fifo_pkg::item_t) box;

    constraint legal { item.op inside {fifo_pkg::PUSH, fifo_pkg::POP}; item.data dist {8'h00 := 1, [8'h01:8'hFE] :/ 8}; }

    function new(virtual fifo_if vif);
        this.vif = vif;
        box = new();
    endfunction

    extern task run(int count);
    pure virtual function void report();
endclass

module fifo_tb;
    import fifo_pkg::*;
    import "DPI-C" function int c_checksum(input byte data);
    logic clk = 1'b0;
    bit [15:0] errors = '0;
    fifo_if bus (clk);

    always #5 clk = ~clk;

    property no_overflow;
        @(posedge clk) bus.full |-> !bus.push;
    endproperty
    assert property (no_overflow) else $error("push while full");

    sequence push_then_pop;
        bus.push ##[1:3] bus.pop;
    endsequence
    cover property (@(posedge clk) push_then_pop);

    covergroup cg @(posedge clk);
        coverpoint bus.wdata { bins low = {[0:127]}; bins high = {[128:255]}; }
    endgroup

    initial begin
        automatic int n = 0;
        cg cov = new();
        fork
            repeat (DEPTH) @(bus.cb) bus.cb.push <= 1'b1;
            begin
                wait (!bus.empty);
                n++;
            end
        join_any
        foreach (errors[i]) begin
            if (errors[i]) $display("bit %0d set", i);
        end
        randcase
            1: n += 1;
            3: n += 2;
        endcase
        #100ns;
        $finish;
    end
endmodule

// SPDX-License-Identifier: MIT
// uart_tx.v - 8N1 UART transmitter with a small self-checking testbench.
// TODO: parity option

`timescale 1ns / 1ps
`default_nettype none
`include "uart_params.vh"  // board clock and baud rates

`define DATA_BITS 8
`define CLKS_PER_BIT(f, b) ((f) / (b)) \
                           // rounded down
`ifndef SYNTHESIS
  `define TRACE 1
`endif

(* keep_hierarchy = "yes" *)
module uart_tx #(
    parameter integer CLK_HZ = 50_000_000,
    parameter integer BAUD   = 115200,
    localparam integer DIV   = `CLKS_PER_BIT(CLK_HZ, BAUD)
) (
    input  wire                    clk,
    input  wire                    rst_n,
    input  wire                    start,
    input  wire [`DATA_BITS-1:0]   data,
    output reg                     tx,
    output wire                    busy
);

    localparam [1:0] IDLE  = 2'b00,
                     START = 2'b01,
                     DATA  = 2'b10,
                     STOP  = 2'b11;

    reg [1:0]  state;
    reg [15:0] count;
    reg [2:0]  bit_idx;
    reg [7:0]  shift;

    assign busy = (state != IDLE);

    always @(posedge clk or negedge rst_n) begin
        if (!rst_n) begin
            state   <= IDLE;
            tx      <= 1'b1;
            count   <= 16'h0000;
            bit_idx <= 3'd0;
        end else begin
            case (state)
                IDLE: if (start) begin
                    shift <= data;
                    state <= START;
                end
                START: if (count == DIV - 1) begin
                    count <= 0;
                    state <= DATA;
                end else
                    count <= count + 1'b1;
                DATA: begin
                    tx <= shift[bit_idx];
                    if (count == DIV - 1) begin
                        count   <= 0;
                        bit_idx <= bit_idx + 3'd1;
                        if (&bit_idx) state <= STOP;
                    end else count <= count + 1;
                end
                default: begin : stop_bit
                    tx <= 1'b1;
                    state <= (count == DIV - 1) ? IDLE : STOP;
                    count <= (state == STOP) ? count + 1 : 16'sh0;
                end
            endcase
        end
    end

    function automatic [7:0] reverse_bits;
        input [7:0] value;
        integer i;
        begin
            for (i = 0; i < 8; i = i + 1)
                reverse_bits[i] = value[7 - i];
        end
    endfunction

    /* Gate-level glitch filter on the output,
       kept for the FIXME in the board notes. */
    wire tx_n;
    not  g0 (tx_n, tx);
    bufif1 (weak0, strong1) g1 (\tx.filtered , tx_n, 1'bz);

    // One synchroniser flop per input bit, kept apart for timing.
    genvar g;
    generate
        for (g = 0; g < 2; g = g + 1) begin : sync
            reg meta;
            always @(posedge clk) meta <= data[g];
        end
    endgenerate

    always @(*) casez (shift)
        8'b1???_????: ;
        8'bxxxx_zzzz: ;
        default: ;
    endcase

endmodule

module uart_tx_tb;
    reg        clk = 1'b0;
    reg        rst_n;
    reg        start;
    reg  [7:0] data;
    wire       tx, busy;
    real       period = 20.0;
    time       t0;

    uart_tx #(.CLK_HZ(1_000_000), .BAUD(100_000)) dut (
        .clk(clk), .rst_n(rst_n), .start(start),
        .data(data), .tx(tx), .busy(busy)
    );

    always #(period / 2.0) clk = ~clk;

    task send(input [7:0] byte_in);
        begin
            @(negedge clk) data = byte_in; start = 1;
            @(negedge clk) start = 0;
            wait (!busy);
        end
    endtask

    initial begin
        $dumpfile("uart_tx.vcd");
        $dumpvars(0, uart_tx_tb);
        rst_n = 0; start = 0; data = 'h0;
        #100 rst_n = 1;
        t0 = $time;
        send(8'hA5);
        send(8'o17);
        send('d255);
`ifdef TRACE
        $display("sent 3 bytes in %0t ns, tx=%b\t%%done\n", $time - t0, tx);
`else
        $write("done\n");
`endif
        fork
            #50 $display("branch a");
            #60 $display("branch b %h", 12'hFzX);
        join
        if (busy !== 1'b0) $error("still busy at %t", $realtime);
        $finish;
    end
endmodule

`celldefine
// Active-low latch cell from the pad library, with its timing arcs.
primitive latch_n (q, en_n, d);
    output q;
    reg q;
    input en_n, d;
    table
    //  en_n d : q : q+
        0    1 : ? : 1;
        0    0 : ? : 0;
        1    ? : ? : -;
    endtable
endprimitive

module pad_cell (output y, input a);
    buf (y, a);
    specify
        specparam t_rise = 0.12, t_fall = 0.10;
        (a => y) = (t_rise, t_fall);
    endspecify
endmodule
`endcelldefine

`resetall

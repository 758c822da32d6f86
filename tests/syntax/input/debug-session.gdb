# SPDX-License-Identifier: MIT
# Debugging helpers for the report worker.  TODO: add pretty printers.
set pagination off
set print pretty on
set confirm off
set $max_frames = 20
set $ratio = 0.5
set history save on
add-auto-load-safe-path /opt/worker/lib

file build/worker
directory src/
break main
tbreak worker.c:142
break Queue::push if size > 0x40
watch -l queue->head
catch throw
condition 2 count == 3
ignore 3 5

define pqueue
  if $argc == 0
    echo usage: pqueue QUEUE\n
  else
    set $node = $arg0->head
    set $i = 0
    while $node != 0 && $i < $max_frames
      printf "%d: %s (%p)\n", $i, $node->name, $node
      set $node = $node->next
      set $i = $i + 1
    end
  end
end
document pqueue
Prints every node of a queue: pqueue QUEUE
end

commands 1
  silent
  bt 5
  info locals
  continue
end

python
import gdb

class CountFrames(gdb.Command):
    """Counts the frames of the current thread."""
    def __init__(self):
        super().__init__("count-frames", gdb.COMMAND_STACK)

    def invoke(self, arg, from_tty):
        frame = gdb.newest_frame()
        n = 0
        while frame is not None:
            n += 1
            frame = frame.older()
        print(f"{n} frames")

CountFrames()
end

python print("inline python: %d" % 42)

run --config 'test config.ini' > /tmp/worker.log
bt full
frame 2
x/16xw $sp
p/x $rip
print *queue
ptype struct node
display/i $pc
info registers rip
next 3
step
finish
shell echo "done at $(date)"
pqueue global_queue
count-frames
quit

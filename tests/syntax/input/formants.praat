# formants.praat: measure F1 and F2 at the middle of every labelled interval
# TODO: write the table to a CSV file as well
form Measure formants
    sentence Sound_file vowels.wav
    positive Maximum_formant_(Hz) 5500
    integer Tier 1
    boolean Verbose 1
endform

sound = Read from file: sound_file$
textgrid$ = replace$ (sound_file$, ".wav", ".TextGrid", 1)
grid = Read from file: textgrid$
selectObject: sound
formant = To Formant (burg): 0, 5, maximum_formant, 0.025, 50

procedure report: .label$, .f1, .f2
    appendInfoLine: .label$, tab$, fixed$ (.f1, 0), tab$, fixed$ (.f2, 0), " ""Hz"""
endproc

clearinfo
selectObject: grid
n = Get number of intervals: tier
for i from 1 to n
    selectObject: grid
    label$ = Get label of interval: tier, i
    if label$ <> ""
        start = Get start time of interval: tier, i
        end = Get end time of interval: tier, i
        mid = (start + end) / 2
        selectObject: formant
        f1 = Get value at time: 1, mid, "Hertz", "Linear"
        f2 = Get value at time: 2, mid, "Hertz", "Linear"
        @report: label$, f1, f2
    elsif verbose
        writeInfoLine: "empty interval ", i
    endif
endfor
count = round (0.4)
while count < 3
    count = count + 1.5e0
endwhile
repeat
    count = count - 1
until count <= 0
; a comment with a semicolon
values# = {1, 2, 3}
first = values# [1]
removeObject: sound, grid, formant

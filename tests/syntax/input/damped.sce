// damped.sce: a damped oscillator solved with ode() and plotted
// TODO: compare with the analytic solution
clear;
funcprot(0);

function dy = oscillator(t, y)
    omega = 2 * %pi;
    zeta = 0.1;
    dy = [y(2); -2 * zeta * omega * y(2) - omega^2 * y(1)];
endfunction

function [m, s] = stats(v)
    m = mean(v);
    s = stdev(v);
endfunction

t = linspace(0, 10, 501);
y0 = [1; 0];
y = ode(y0, 0, t, oscillator);
A = [1 2; 3 4]';
name = "run ""one""";
label = 'it''s damped';

if size(y, 2) == length(t) then
    mprintf("%d samples\n", size(y, 2));
elseif isempty(y) then
    error("no solution");
else
    disp("odd shape");
end

for k = 1:3
    [m, s] = stats(y(1, :));
end

select k
case 3 then
    disp("three");
else
    disp(%t & %f | %inf > 1.5e3);
end

/* the plot */
scf(0); clf();
plot(t, y(1, :), "b-");
xtitle("Damped oscillator", "t [s]", "x");

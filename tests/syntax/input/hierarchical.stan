// Eight schools: a hierarchical model with a non-centred parameterisation.
functions {
  real shrink(real tau, real sigma) {
    if (tau <= 0) reject("tau must be positive, got ", tau);
    return square(tau) / (square(tau) + square(sigma));
  }
}
data {
  int<lower=0> J;                // number of schools
  array[J] real y;               // estimated effects
  array[J] real<lower=0> sigma;  # standard errors
  vector<lower=0, upper=1>[J] weight;
}
transformed data {
  real scale = 2.5e1;
  complex z = 3 + 2i;
}
parameters {
  real mu;
  real<lower=0> tau;
  vector<offset=0, multiplier=1>[J] eta;
  simplex[3] theta_mix;
}
transformed parameters {
  vector[J] theta = mu + tau * eta;
}
model {
  /* weakly informative priors
     TODO: compare with a half-Cauchy on tau */
  mu ~ normal(0, 5);
  tau ~ cauchy(0, scale);
  eta ~ std_normal();
  for (j in 1:J) {
    target += normal_lpdf(y[j] | theta[j], sigma[j]);
  }
  profile("mixture") {
    theta_mix ~ dirichlet(rep_vector(1.0, 3));
  }
}
generated quantities {
  array[J] real y_rep;
  real pooling = shrink(tau, mean(to_vector(sigma)));
  for (j in 1:J) {
    y_rep[j] = normal_rng(theta[j], sigma[j]);
  }
  while (pooling > 1) break;
  print("pooling: ", pooling);
}

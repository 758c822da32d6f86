// SPDX-License-Identifier: MIT
// Kubernetes objects for the report workers, one per environment.
# Hash comments are allowed too.
/* TODO: move the probes into a shared library
   once the second service needs them. */
local lib = import 'lib/k8s.libsonnet';
local banner = importstr 'banner.txt';

local defaults = {
  replicas: 2,
  image:: 'registry.example.org/reports',
  tag::: 'v2.4.1',
  cpu: 0.5,
  memory: '512Mi',
  ratio: 1.5e-2,
};

local container(name, env={}) = {
  name: name,
  image: '%s:%s' % [defaults.image, defaults.tag],
  env: [
    { name: k, value: std.toString(env[k]) }
    for k in std.objectFields(env)
    if env[k] != null
  ],
  resources: {
    limits: { cpu: defaults.cpu * 2, memory: defaults.memory },
  },
};

local probe(path, port=8080) = {
  httpGet: { path: path, port: port },
  initialDelaySeconds: 5,
};

{
  apiVersion: 'apps/v1',
  kind: "Deployment",
  metadata: {
    name: 'reports',
    labels: { app: $.metadata.name, tier: 'worker' },
    annotations+: { note: "tab\tquote\" unicode\u00e9" },
  },
  spec: {
    replicas: if std.extVar('env') == 'prod' then 6 else defaults.replicas,
    selector: { matchLabels: $.metadata.labels },
    template: {
      metadata: { labels: $.metadata.labels },
      spec: {
        containers: [
          container('worker', { LOG_LEVEL: 'info', WORKERS: 4, UNUSED: null })
          + { livenessProbe: probe('/healthz') },
        ],
      },
    },
  },
  config:: {
    motd: |||
      Welcome to the "report" workers.
      Paths like C:\reports stay as written.
    |||,
    windowsPath: @'C:\reports\''quoted''',
    doubleVerbatim: @"say ""hi""",
    banner: banner,
  },
  checks: {
    assert self.replicas > 0 : 'replicas must be positive',
    replicas: 3,
    ok: !false && true,
    fail:: error 'not evaluated',
    strictSum: $.sum([1, 2]) tailstrict,
  },
  derived: super.derived + { count: std.length([1, 2, 3]) } ,
  sum(xs):: std.foldl(function(acc, x) acc + x, xs, 0),
}

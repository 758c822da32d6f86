# SPDX-License-Identifier: MIT
# Web server profile.  TODO: move the ports to Hiera.

/*
 * Block comment: installs nginx and deploys the site.
 */
class profile::webserver (
  String            $site_name   = 'example.org',
  Integer[1, 65535] $port        = 8080,
  Boolean           $manage_repo = true,
  Optional[String]  $ssl_cert    = undef,
  Array[String]     $aliases     = [],
  Float             $ratio       = 0.75,
) inherits profile::base {

  include nginx
  contain profile::firewall

  $docroot = "/var/www/${site_name}"
  $mode = 0755
  $limit = 0x1F

  if $facts['os']['family'] == 'Debian' {
    $pkg = 'nginx-full'
  } elsif $facts['os']['family'] =~ /^(RedHat|CentOS)$/ {
    $pkg = 'nginx'
  } else {
    fail("Unsupported OS: ${facts['os']['family']}")
  }

  unless $manage_repo {
    notice('repository left alone')
  }

  package { $pkg:
    ensure => installed,
  }

  file { [$docroot, "${docroot}/logs"]:
    ensure  => directory,
    owner   => 'www-data',
    mode    => '0755',
    require => Package[$pkg],
  }

  file { "/etc/nginx/sites-available/${site_name}.conf":
    ensure  => file,
    content => epp('profile/site.conf.epp', { 'port' => $port }),
    notify  => Service['nginx'],
  }

  service { 'nginx':
    ensure => running,
    enable => true,
  }

  $message = @("EOT"/L)
    Site ${site_name} listens on port $port.
    Docroot: ${docroot}
    | EOT

  $raw = @(RAW)
    No ${interpolation} here.
    RAW

  case $::environment {
    'production': { $workers = 8 }
    /^dev/:       { $workers = 1 }
    default:      { $workers = 2 }
  }

  $aliases.each |String $alias| {
    host { $alias:
      ip => '127.0.0.1',
    }
  }

  @@exported::vhost { $site_name:
    port => $port,
  }

  Package[$pkg] -> File[$docroot] ~> Service['nginx']
  User <| groups == 'admin' |>

  $escaped = "tab\there \"quoted\" \$literal"
  $single = 'it\'s fine'
}

define profile::vhost (
  String $root,
  Variant[Integer, String] $listen = 80,
) {
  $total = $listen * 2 + 1
}

node 'web01.example.org', /^web\d+/ {
  class { 'profile::webserver':
    port => 443,
  }
}

# Network and compute for the reporting service.
// Both comment styles are common in the wild.
/* TODO: split this file per environment
   once the state has been moved. */

terraform {
  required_version = ">= 1.6.0"

  required_providers {
    aws = {
      source  = "hashicorp/aws"
      version = "~> 5.40"
    }
  }

  backend "s3" {
    bucket = "orvane-tf-state"
    key    = "reports/${terraform.workspace}.tfstate"
  }
}

provider "aws" {
  region = var.region
}

variable "region" {
  type    = string
  default = "eu-central-1"
}

variable "instance_count" {
  type        = number
  default     = 2
  description = "How many workers run the report jobs."
}

variable "tags" {
  type = map(string)
  default = {
    team    = "reports"
    managed = "terraform"
  }
}

variable "rules" {
  type = list(object({
    port     = number
    cidr     = optional(string, "10.0.0.0/8")
    public   = bool
  }))
  default = []
}

locals {
  name_prefix = "reports-${var.region}"
  ratio       = 0.75
  big         = 1.5e3
  ports       = [for r in var.rules : r.port if r.public]
  by_port     = { for r in var.rules : tostring(r.port) => r }
  enabled     = var.instance_count > 0 && !false
  upper_tags  = { for k, v in var.tags : k => upper(v) }
  literal     = "costs $${price} or 100%%, quote \" and tab\t"
}

data "aws_ami" "debian" {
  most_recent = true
  owners      = ["136693071363"]
}

resource "aws_instance" "worker" {
  count         = var.instance_count
  ami           = data.aws_ami.debian.id
  instance_type = count.index == 0 ? "t3.large" : "t3.medium"
  tags          = merge(var.tags, { Name = "${local.name_prefix}-${count.index}" })

  user_data = <<-EOT
    #!/bin/sh
    echo "worker ${count.index} in ${var.region}"
    %{ for p in local.ports ~}
    open ${p}
    %{ endfor ~}
  EOT

  lifecycle {
    create_before_destroy = true
    precondition {
      condition     = length(local.ports) < 10
      error_message = "Too many public ports."
    }
  }

  dynamic "ebs_block_device" {
    for_each = toset(["sdf", "sdg"])
    content {
      device_name = "/dev/${ebs_block_device.value}"
      volume_size = 20
    }
  }
}

module "dns" {
  source  = "./modules/dns"
  records = { for i, w in aws_instance.worker : "w${i}" => w.private_ip }
  policy  = templatefile("${path.module}/policy.tpl", { name = local.name_prefix })
  checked = provider::aws::arn_parse("arn:aws:s3:::reports")
  zone    = null
}

moved {
  from = aws_instance.old_worker
  to   = aws_instance.worker
}

output "worker_ips" {
  value     = aws_instance.worker[*].private_ip
  sensitive = false
  description = "%{ if local.enabled }on%{ else }off%{ endif }"
}

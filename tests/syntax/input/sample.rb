#!/usr/bin/env ruby
# frozen_string_literal: true
# SPDX-License-Identifier: MIT
#
# Inventory report generator: reads stock levels and prints a summary.
# TODO: read thresholds from the config file instead of constants.

require "json"
require_relative "lib/warehouse"

module Inventory
  VERSION = "1.4.0"
  MAX_ITEMS = 10_000
  MASKS = [0xFF, 0b1010_1010, 0o755, 017, 1.5e-3, 2.75, 3r, 4i].freeze

  # A single stock keeping unit.
  #
  # @param sku [String] the article number
  # @return [Item]
  class Item
    attr_reader :sku, :name, :count
    attr_accessor :price

    @@created = 0

    def initialize(sku, name, count: 0, price: 0.0)
      @sku = sku
      @name = name
      @count = count
      @price = price
      @@created += 1
    end

    def self.created = @@created

    def low?(threshold = 5)
      count < threshold && !discontinued?
    end

    def discontinued? = name.end_with?("(old)")

    def <=>(other)
      sku <=> other.sku
    end

    def to_s
      "#{sku}: #{name} x#{count} @ #{format('%.2f', price)}\t(#@name)"
    end

    def to_h
      { sku: sku, name: name, count: count, "price" => price }
    end
  end

  class Report < Struct.new(:items, :title)
    include Enumerable

    SEPARATOR = '-' * 40
    PATTERN = /\A(?<prefix>[A-Z]{2,3})-(\d+)\z/i

    def each(&block)
      items.each(&block)
    end

    def valid_skus
      items.select { |item| item.sku =~ PATTERN }
           .map { |item| item.sku.downcase }
    end

    def summary
      total = sum { |i| i.count * i.price }
      ratio = total / items.size
      share = items.size % 7
      label = share.zero? ? :empty : :"share_#{share}"
      [total.round(2), ratio, label, ?A, ?\n]
    end

    def render
      words = %w[alpha beta gamma]
      syms = %i(one two three)
      path = %q{C:\dir\{nested\}}
      motd = %Q<Hello #{title}, <b>#{items.size}</b> items>
      shell = %x(ls -1 #{Dir.pwd})
      dirs = %r{/usr/(?:local/)?bin}x
      other = %|pipe #{words.first} delimited|
      [words, syms, path, motd, shell, dirs, other]
    end

    def header
      text = <<~EOS.strip
        Report: #{title}
          Items:  #{items.size}
        Escaped \#{not interpolated} and a tab\t
      EOS
      raw = <<-'RAW'
        Literal #{title} stays as written \n
        RAW
      text + raw
    end

    private

    def legacy_sql
      <<SQL
SELECT sku, name FROM items WHERE count < #{MAX_ITEMS}
SQL
    end
  end

  def self.load(file)
    data = JSON.parse(File.read(file), symbolize_names: true)
    data.map do |row|
      Item.new(row[:sku], row[:name], count: row.fetch(:count, 0))
    end
  rescue Errno::ENOENT => e
    warn "missing file: #{e.message}"
    []
  ensure
    $stdout.flush
  end
end

if __FILE__ == $PROGRAM_NAME
  items = Inventory.load(ARGV.first || "stock.json")
  report = Inventory::Report.new(items, "Weekly")
  puts report.header
  items.each_with_index do |item, index|
    next if item.count.nil?
    status = case item.count
             when 0 then "out"
             when 1..4 then "low"
             else "ok"
             end
    printf("%3d %-10s %s\n", index, item.sku, status)
    break unless index < Inventory::MAX_ITEMS
  end
  counter = 0
  while counter < 3
    counter += 1
  end
  until counter.zero? do
    counter -= 1
  end
  for slot in 0..2 do # a loop's do opens no second fold
    puts slot
  end
  square = ->(x) { x * x }
  puts square.(counter), defined?(Inventory), `whoami`.chomp
  puts $0, $!.inspect, __method__.inspect
end

=begin
Notes for maintainers.
FIXME: the CSV export is still missing.
=end

__END__
sku,name,count
AB-1,Widget,3

# language: en
# Acceptance tests of the quarterly report command.
# FIXME: the PDF scenarios need a headless browser on the CI machines.
@reports @smoke
Feature: Quarterly report
  As an accountant
  I want a summary of each quarter
  So that I can file the tax return on time

  Background:
    Given a ledger "household.ledger" with the entries
      | date       | account         | amount  |
      | 2026-01-14 | expenses:rent   | -950.00 |
      | 2026-02-02 | income:salary   | 3200.00 |
      | 2026-03-30 | expenses:energy | -118.40 |
    And the currency is "EUR"

  Rule: Totals are computed per quarter

    Scenario: Summary of the first quarter
      When I run "report-summary --quarter 2026-Q1"
      Then the exit status is 0
      And the output contains
        """
        Quarter 2026-Q1
          income     3200.00 EUR
          expenses  -1068.40 EUR
        """
      But the output does not contain "Q2"

    @slow
    Scenario: An empty quarter
      When I run "report-summary --quarter 2026-Q3"
      Then the output is
        ```text
        Quarter 2026-Q3: no entries
        ```

  Rule: Exports keep the column order

    Scenario Outline: Export to <format>
      Given the export directory is empty
      When I run "report-export --format <format> --out out.<extension>"
      Then the file "out.<extension>" exists
      And it has <rows> data rows

      Examples: text formats
        | format | extension | rows |
        | csv    | csv       | 3    |
        | tsv    | tsv       | 3    |
        | html   | html      | 3    |

      @pdf
      Examples: printable
        | format | extension | rows |
        | pdf    | pdf       | 3    |

    Scenario: Pipes inside cells are escaped
      Given a ledger with the memo "rent \| garage"
      * I run "report-export --format csv"
      Then the memo column reads
        | memo            |
        | rent \| garage  |

  Scenario Template: Rejected amounts
    Given a ledger entry with the amount "<amount>"
    When I run "report-summary"
    Then the exit status is 2
    And the error names line 1

    Scenarios:
      | amount    |
      | 12.3.4    |
      | 1e400     |
      | twelve    |

  Example: Version banner
    When I run "report-summary --version"
    Then the output matches "report-tools 2.4"

<?php
// SPDX-License-Identifier: MIT
declare(strict_types=1);

namespace App\Catalog;

use App\Model\Book;
use InvalidArgumentException;

require_once __DIR__ . '/bootstrap.php';

/**
 * Keeps the books of one shelf.
 *
 * @param string $shelf the shelf code
 * @return Book[] the books, sorted by title
 */
#[Attribute(Attribute::TARGET_CLASS), Deprecated("use Library")]
final class Shelf implements \Countable
{
    public const LIMIT = 0x40;
    private const MASKS = [0b1010_1010, 0o17, 017, 1_000, 1.5e-3, .75];

    /* TODO: load from the database */
    private array $books = [];

    public function __construct(private readonly string $code, protected ?int $size = null)
    {
    }

    public function add(Book $book): static
    {
        if (count($this->books) >= self::LIMIT) {
            throw new InvalidArgumentException("Shelf {$this->code} is full");
        }
        $this->books[] = $book;
        return $this;
    }

    public function count(): int
    {
        return \count($this->books);
    }

    public function label(): string
    {
        $total = (string) $this->count();
        return "Shelf $this->code holds {$total} book(s), first: {$this->books[0]?->title}\n";
    }

    public function report(): string
    {
        $rows = array_map(fn(Book $b) => sprintf('%-20s %5.2f', $b->title, $b->price), $this->books);
        $text = <<<EOT
            Report for $this->code
            Books: {$this->count()}
              Escaped \$money and a tab\t
            EOT;
        $raw = <<<'RAW'
            Literal $text stays as written \n
            RAW;
        return $text . implode(PHP_EOL, $rows) . $raw;
    }
}

enum Status: string
{
    case Available = 'available';
    case Lent = 'lent';
}

function shelf_status(Shelf $shelf): Status
{
    $state = match (true) {
        $shelf->count() === 0 => Status::Available,
        default => Status::Lent,
    };
    # old-style comment
    foreach ([1, 2, 3] as $i => $n) {
        if ($n % 2 == 0 && !empty($state)) {
            continue;
        }
    }
    return $state;
}

$shelf = new Shelf('A1');
$title = htmlspecialchars($_GET['title'] ?? 'Untitled');
?>
<!DOCTYPE html>
<html lang="en">
<head>
  <title>Catalog</title>
  <style>
    .book { color: #333; }
  </style>
</head>
<body>
  <!-- rendered on the server -->
  <h1><?= $title ?></h1>
  <?php if ($shelf->count() > 0): ?>
    <p>The shelf has <?php echo $shelf->count(); ?> books.</p>
  <?php else: ?>
    <p>The shelf is empty.</p>
  <?php endif; ?>
  <script>document.title = "Catalog"; init(<?= json_encode($count) ?>)</script>
  <style>.shelf { color: <?= $accent ?>; }</style>
  <script type="text/template" id="row"><li><?= $rowTitle ?></li></script>
  <p>&copy; <?= date('Y') ?> the shop</p>
  <![CDATA[ raw <?= $raw ?> ]]>
  <?xml-stylesheet href="print.css"?>
  <a class="more" href="<?= htmlspecialchars($next) ?>" title='page <?php echo $page + 1; ?>'>More</a>
</body>
</html>

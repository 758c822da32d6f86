// SPDX-License-Identifier: MIT
<?php /* Served by the asset controller with the user's settings. */ ?>
const API_BASE = "<?= htmlspecialchars($apiBase, ENT_QUOTES) ?>";
const CURRENT_USER = <?php echo json_encode($user); ?>;
import React, { useState, useEffect, Fragment } from 'react';
import PropTypes from "prop-types";
import { Button } from './ui/Button.jsx';

const MAX_VISIBLE = 20;
const CURRENCY = /^[A-Z]{3}$/;

/**
 * One row of the basket.
 * @param {{ item: { name: string, price: number }, onRemove: Function }} props
 */
function BasketRow({ item, onRemove }) {
  const half = item.price / 2;
  return (
    <tr className="basket-row" data-sku={item.sku}>
      <td>{item.name}</td>
      <td className='price'>{item.price.toFixed(2)} &euro;</td>
      <td>{half < 10 ? 'cheap' : `${half} each half`}</td>
      <td>
        <Button variant="link" onClick={() => onRemove(item.sku)} disabled={false}>
          Remove &amp; forget
        </Button>
      </td>
    </tr>
  );
}

BasketRow.propTypes = {
  item: PropTypes.object.isRequired,
  onRemove: PropTypes.func,
};

export default function Basket({ initial = [], currency = 'EUR' }) {
  const [items, setItems] = useState(initial);
  const [filter, setFilter] = useState("");

  useEffect(() => {
    // FIXME: debounce once the search box is wired up
    document.title = `${items.length} items`;
  }, [items]);

  if (!CURRENCY.test(currency)) {
    return <p className="error">Unknown currency {currency}</p>;
  }

  const visible = items
    .filter((it) => it.name.toLowerCase().includes(filter.toLowerCase()))
    .slice(0, MAX_VISIBLE);
  const total = visible.reduce((sum, it) => sum + it.price, 0);

  return (
    <>
      <input
        type="search"
        value={filter}
        placeholder="Filter&hellip;"
        onChange={(e) => setFilter(e.target.value)}
      />
      {/* An empty basket gets a friendly note. */}
      {visible.length === 0 && <p>Nothing here yet.</p>}
      <table style={{ width: '100%', borderCollapse: "collapse" }}>
        <tbody>
          {visible.map((it) => (
            <BasketRow key={it.sku} item={it} onRemove={(sku) => setItems(items.filter((x) => x.sku !== sku))} />
          ))}
        </tbody>
      </table>
      <Fragment>
        <strong>Total:</strong> {total.toFixed(2)} {currency}
        {items.length > MAX_VISIBLE ? <em>and {items.length - MAX_VISIBLE} more</em> : null}
      </Fragment>
      <svg:rect width="10" height="10" />
      <my-widget aria-label="extra" />
    </>
  );
}

export class ErrorBoundary extends React.Component {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? <h2>Something broke.</h2> : this.props.children;
  }
}
<?php if ($debug): ?>
console.debug('assets ready', API_BASE);
<?php endif; ?>

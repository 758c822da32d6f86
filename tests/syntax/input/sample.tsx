// SPDX-License-Identifier: MIT
import * as React from "react";
import type { ReactNode, ChangeEvent } from 'react';

export enum Tone {
  Info = "info",
  Warning = "warning",
}

interface AlertProps {
  readonly tone?: Tone;
  title: string;
  children?: ReactNode;
  onClose?: (reason: 'button' | 'timeout') => void;
}

type Row<T> = { id: number; value: T };

/** Shows a dismissable message. @see {@link Tone} */
export function Alert({ tone = Tone.Info, title, children, onClose }: AlertProps): JSX.Element {
  const [open, setOpen] = React.useState<boolean>(true);
  const timeout = 5_000 / 2;

  React.useEffect(() => {
    const handle = setTimeout(() => onClose?.('timeout'), timeout);
    return () => clearTimeout(handle);
  }, [onClose, timeout]);

  if (!open) return null;
  return (
    <div role="alert" className={`alert alert-${tone}`}>
      <h4>{title}</h4>
      {children ?? <span>No details.</span>}
      <button type="button" onClick={() => { setOpen(false); onClose?.('button'); }}>
        &times;
      </button>
    </div>
  );
}

function Table<T extends string | number>({ rows }: { rows: Row<T>[] }) {
  const sorted = [...rows].sort((a, b) => a.id - b.id) as Row<T>[];
  return (
    <table>
      <tbody>
        {sorted.map((row) => (
          <tr key={row.id}>
            <td>{row.id}</td>
            <td>{String(row.value)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export default function App(): JSX.Element {
  const [query, setQuery] = React.useState("");
  const rows: Row<number>[] = [{ id: 2, value: 0xff }, { id: 1, value: 1e3 }];
  const onChange = (e: ChangeEvent<HTMLInputElement>) => setQuery(e.target.value as string);
  const valid = /^[\w\s-]*$/.test(query) satisfies boolean;

  return (
    <React.StrictMode>
      <input value={query} onChange={onChange} aria-invalid={!valid} />
      {valid || <Alert tone={Tone.Warning} title="Invalid query" />}
      <Table<number> rows={rows} />
    </React.StrictMode>
  );
}

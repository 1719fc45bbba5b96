import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { placeList, Select, type SelectChangeEvent } from './Select';

const options = [
  { value: 'a', label: 'Alpha' },
  { value: 'b', label: 'Beta', disabled: true },
  { value: 'c', label: 'Gamma' },
  { value: 'd', label: 'Delta' },
];

describe('placeList', () => {
  it.each([
    // [button top, bottom, window height] → side, max height, offset
    ['plenty of room below', 100, 140, 800, 'below', 240, 144],
    ['near the bottom with more room above', 700, 740, 800, 'above', 240, 104],
    ['little room both ways, more below', 60, 100, 250, 'below', 146, 104],
    ['under 160 below but above is smaller', 20, 60, 200, 'below', 136, 64],
    ['short space above limits the height', 140, 180, 300, 'above', 136, 164],
  ] as const)('%s', (_, top, bottom, height, side, maxHeight, offset) => {
    const placement = placeList({ left: 30, top, bottom, width: 100 }, height);
    expect(placement).toEqual({ side, maxHeight, offset, left: 30, width: 160 });
  });

  it('is as wide as a wide button', () => {
    expect(placeList({ left: 0, top: 0, bottom: 40, width: 300 }, 800).width).toBe(300);
  });
});

function listbox() {
  return screen.getByRole('listbox');
}

function highlighted() {
  const combobox = screen.getByRole('combobox');
  const id = combobox.getAttribute('aria-activedescendant');
  return id ? document.getElementById(id)?.textContent : null;
}

describe('Select', () => {
  it('shows the matching label, the first label for an unknown value, the raw value without options', () => {
    const { rerender } = render(<Select aria-label="Pick" options={options} value="c" />);
    expect(screen.getByRole('combobox')).toHaveTextContent('Gamma');
    rerender(<Select aria-label="Pick" options={options} value="zzz" />);
    expect(screen.getByRole('combobox')).toHaveTextContent('Alpha');
    rerender(<Select aria-label="Pick" options={[]} value="raw" />);
    expect(screen.getByRole('combobox')).toHaveTextContent('raw');
  });

  it('moves over enabled options with wrap-around and chooses with Enter', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn<(event: SelectChangeEvent) => void>();
    render(<Select aria-label="Pick" name="letter" options={options} value="d" onChange={onChange} />);
    await user.click(screen.getByRole('combobox'));
    expect(listbox()).toBeInTheDocument();
    expect(highlighted()).toBe('Delta');
    await user.keyboard('{ArrowDown}');
    expect(highlighted()).toBe('Alpha');
    await user.keyboard('{ArrowDown}');
    expect(highlighted()).toBe('Gamma'); // Beta is disabled
    await user.keyboard('{ArrowUp}{ArrowUp}');
    expect(highlighted()).toBe('Delta');
    await user.keyboard('{ArrowUp}{Enter}');
    expect(onChange).toHaveBeenCalledTimes(1);
    const event = onChange.mock.calls[0]![0];
    expect(event.target.value).toBe('c');
    expect(event.currentTarget.value).toBe('c');
    expect(event.target.name).toBe('letter');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
  });

  it('keeps the value inside when uncontrolled and carries it in a hidden input', async () => {
    const user = userEvent.setup();
    const { container } = render(
      <form>
        <Select aria-label="Pick" name="letter" options={options} defaultValue="a" />
      </form>,
    );
    await user.click(screen.getByRole('combobox'));
    await user.click(screen.getByRole('option', { name: 'Delta' }));
    expect(screen.getByRole('combobox')).toHaveTextContent('Delta');
    expect(container.querySelector<HTMLInputElement>('input[type=hidden][name=letter]')!.value).toBe('d');
  });

  it('ignores a click on a disabled option and closes on Escape or a press outside', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(
      <div>
        <button type="button">elsewhere</button>
        <Select aria-label="Pick" options={options} value="a" onChange={onChange} />
      </div>,
    );
    await user.click(screen.getByRole('combobox'));
    await user.click(screen.getByRole('option', { name: 'Beta' }));
    expect(onChange).not.toHaveBeenCalled();
    expect(listbox()).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();

    await user.click(screen.getByRole('combobox'));
    await user.click(screen.getByRole('button', { name: 'elsewhere' }));
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('opens above a button near the bottom of the window and follows it on scroll', async () => {
    const user = userEvent.setup();
    function Host() {
      const [value, setValue] = useState('a');
      return <Select aria-label="Pick" options={options} value={value} onChange={(e) => setValue(e.target.value)} />;
    }
    render(<Host />);
    const button = screen.getByRole('combobox');
    let top = 720;
    vi.spyOn(button, 'getBoundingClientRect').mockImplementation(
      () => ({ left: 10, top, bottom: top + 40, width: 200, height: 40, right: 210, x: 10, y: top }) as DOMRect,
    );
    await user.click(button);
    expect(listbox().dataset.placement).toBe('above');
    expect(listbox().style.bottom).toBe(`${window.innerHeight - 720 + 4}px`);
    top = 100;
    act(() => {
      fireEvent.scroll(window);
    });
    expect(listbox().dataset.placement).toBe('below');
    expect(listbox().style.top).toBe('144px');
  });
});

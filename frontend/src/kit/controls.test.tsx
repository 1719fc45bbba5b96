import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Field } from './Field';
import { SegmentedControl } from './SegmentedControl';
import { Select } from './Select';
import { TextInput } from './TextInput';

describe('Field', () => {
  it.each([
    ['a text input', <TextInput key="i" />, 'textbox'],
    ['a selection list', <Select key="s" options={[{ value: 'a', label: 'A' }]} />, 'combobox'],
  ] as const)('labels %s by id and describes it by its hint', (_, control, role) => {
    render(
      <Field label="Title" hint="Shown on the spine.">
        {control}
      </Field>,
    );
    expect(screen.getByRole(role, { name: 'Title' })).toHaveAccessibleDescription('Shown on the spine.');
  });

  it('keeps an id the control already has', () => {
    render(
      <Field label="Code">
        <TextInput id="code" />
      </Field>,
    );
    expect(screen.getByRole('textbox', { name: 'Code' })).toHaveAttribute('id', 'code');
  });
});

describe('SegmentedControl', () => {
  it.each(['tabs', 'panel'] as const)('%s: marks the current option and reports a press', async (look) => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    const options = [
      { value: 'day', label: 'Day' },
      { value: 'week', label: 'Week' },
    ];
    render(<SegmentedControl aria-label="Range" look={look} options={options} value="week" onChange={onChange} />);
    expect(screen.getByRole('button', { name: 'Week' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: 'Day' })).toHaveAttribute('aria-pressed', 'false');
    await user.click(screen.getByRole('button', { name: 'Day' }));
    expect(onChange).toHaveBeenCalledWith('day');
  });
});

import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { normaliseTag, TagField, type TagFieldProps } from './TagField';

function Host({ initial = [], ...props }: Partial<TagFieldProps> & { initial?: string[] }) {
  const [tags, setTags] = useState(initial);
  return (
    <>
      <TagField aria-label="Keywords" placeholder="Add keywords" {...props} value={tags} onChange={setTags} />
      <output data-testid="tags">{JSON.stringify(tags)}</output>
    </>
  );
}

const tags = () => JSON.parse(screen.getByTestId('tags').textContent!) as string[];
const input = () => screen.getByRole('textbox', { name: 'Keywords' }) as HTMLInputElement;

describe('normaliseTag', () => {
  it.each([
    ['  apple  ', 200, 'apple'],
    ['   ', 200, null],
    ['abcdef', 3, 'abc'],
    ['ab cd', 3, 'ab'],
    ['😀😀😀', 2, '😀😀'],
  ])('%j cut to %i → %j', (text, max, want) => {
    expect(normaliseTag(text, max)).toBe(want);
  });
});

describe('TagField', () => {
  it('commits with Enter, with a comma and on leaving the input', async () => {
    const user = userEvent.setup();
    render(<Host />);
    await user.type(input(), ' climate {Enter}');
    await user.type(input(), 'energy,');
    await user.type(input(), 'grid');
    await user.tab();
    expect(tags()).toEqual(['climate', 'energy', 'grid']);
    expect(input().value).toBe('');
  });

  it('adds nothing for a case-insensitive duplicate but empties the input', async () => {
    const user = userEvent.setup();
    render(<Host initial={['Apple']} />);
    await user.type(input(), 'apple{Enter}');
    expect(tags()).toEqual(['Apple']);
    expect(input().value).toBe('');
  });

  it('leaves a blank input alone and shows the placeholder only while empty', async () => {
    const user = userEvent.setup();
    render(<Host />);
    expect(input()).toHaveAttribute('placeholder', 'Add keywords');
    await user.type(input(), '   {Enter}');
    expect(tags()).toEqual([]);
    await user.type(input(), 'x{Enter}');
    expect(input()).not.toHaveAttribute('placeholder');
  });

  it('cuts tags to maxTagLength and stops at maxItems with the input disabled', async () => {
    const user = userEvent.setup();
    render(<Host initial={['one']} maxItems={2} maxTagLength={4} />);
    await user.type(input(), 'fourteen{Enter}');
    expect(tags()).toEqual(['one', 'four']);
    expect(input()).toBeDisabled();
  });

  it('disables the input at the default limit of 12 tags', () => {
    render(<Host initial={Array.from({ length: 12 }, (_, i) => `t${i}`)} />);
    expect(input()).toBeDisabled();
  });

  it('removes the last tag with Backspace in an empty input and a chosen tag with its button', async () => {
    const user = userEvent.setup();
    render(<Host initial={['a', 'b', 'c']} />);
    await user.click(input());
    await user.keyboard('{Backspace}');
    expect(tags()).toEqual(['a', 'b']);
    await user.click(screen.getByRole('button', { name: 'Remove a' }));
    expect(tags()).toEqual(['b']);
  });

  it('shows no remove buttons and commits nothing while disabled', async () => {
    const user = userEvent.setup();
    render(<Host initial={['a']} disabled />);
    expect(screen.queryByRole('button')).not.toBeInTheDocument();
    expect(input()).toBeDisabled();
    await user.type(input(), 'b{Enter}');
    expect(tags()).toEqual(['a']);
  });
});

// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isKeptKey } from './keptAnswers';
import { evictions, groupOf, type KeptEntry } from './keptStorage';

describe('which answers are kept', () => {
  it.each([
    [['home', 'board', 24], true],
    [['home', 'tape'], true],
    [['monitors', 'list', 168], true],
    [['monitors', 'm1', 'detail'], true],
    [['monitors', 'm1', 'developments', { page: 1, sort: 'latest', alertId: '' }], true],
    [['monitors', 'm1', 'brief'], true],
    [['notifications', 'list'], true],
    [['notifications', 'detail', 'n1'], true],
    // Editors, polled progress, the picker's catalogue and what no listed screen reads.
    [['monitors', 'm1', 'settings'], false],
    [['monitors', 'm1', 'createStatus'], false],
    [['monitors', 'official'], false],
    [['monitors', 'm1', 'intelligence', 'refresh'], false],
    [['monitors', 'm1', 'decisions', 'count'], false],
    [['feed', 'translation', 'x', 'en'], false],
  ])('%j → %s', (key, kept) => {
    expect(isKeptKey(key)).toBe(kept);
  });
});

function entry(key: unknown[], bytes: number, at: number): KeptEntry {
  const storageKey = `q-${JSON.stringify(key)}`;
  return { key: storageKey, bytes, at, group: groupOf(storageKey) };
}

describe('the size bound', () => {
  const home = entry(['home', 'board', 24], 10, 1);
  const list = entry(['monitors', 'list', 168], 10, 2);
  const oldDetail = entry(['monitors', 'old', 'detail'], 10, 3);
  const oldDevelopments = entry(['monitors', 'old', 'developments', { page: 1 }], 10, 9);
  const newDetail = entry(['monitors', 'new', 'detail'], 10, 5);
  const all = [home, list, oldDetail, oldDevelopments, newDetail];

  it('groups one monitor’s answers together and the list and home apart', () => {
    expect([home, list, oldDetail, oldDevelopments, newDetail].map((e) => e.group)).toEqual([
      'screens',
      'screens',
      'monitor:old',
      'monitor:old',
      'monitor:new',
    ]);
  });

  it.each([
    ['within the bound nothing leaves', 50, []],
    // "new" was read last (5) but "old" has an answer from 9: the monitor read longest ago is "new".
    ['the monitor read longest ago leaves whole', 40, [newDetail.key]],
    ['then the next monitor, whole', 30, [newDetail.key, oldDetail.key, oldDevelopments.key]],
    ['then single answers, oldest first', 15, [newDetail.key, oldDetail.key, oldDevelopments.key, home.key]],
  ])('%s', (_case, bound, out) => {
    expect(evictions(all, bound)).toEqual(out);
  });
});

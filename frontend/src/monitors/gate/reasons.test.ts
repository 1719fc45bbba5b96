// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { translate } from '@/i18n';
import {
  decisionReason,
  decisionTime,
  gateReasonText,
  llmLine,
  parseFilter,
  stageLine,
  type GateDecisionRecord,
} from './reasons';

const t = translate;

describe('gateReasonText', () => {
  it.each([
    ['content_role_ prefix gives the role as sent', 'content_role_repost', '', 'Content role “repost” — dropped'],
    ['the bare prefix reads as an unknown role', 'content_role_', 'ignored', 'Content role “unknown” — dropped'],
    [
      'llm_failed_keep_wake joins its label and the text',
      'llm_failed_keep_wake',
      'timeout',
      'AI judge failed — kept rule instant alert: timeout',
    ],
    ['another llm_ code with text shows the text alone', 'llm_drop', 'Off topic', 'Off topic'],
    ['an llm_ code without text uses its label', 'llm_drop', '  ', 'AI judge — drop'],
    ['a known code wins over the text', 'semantic_low', 'score 0.12', 'Relevance too low — dropped'],
    ['an unknown code with text shows the text', 'brand_new_code', 'Made up by the service', 'Made up by the service'],
    ['an unknown code without text shows the code', 'brand_new_code', '', 'brand_new_code'],
    ['an llm_ code without a translation and no text shows the code', 'llm_unheard_of', '', 'llm_unheard_of'],
    ['nothing at all gives nothing', '', '', ''],
    ['codes and texts are trimmed', '  keyword_hit ', '', 'Keyword hit — instant alert'],
    ['a code that only looks like a key path is not looked up', 'stage.llm', '', 'stage.llm'],
  ])('%s', (_name, code, text, expected) => {
    expect(gateReasonText(code, text, t)).toBe(expected);
  });
});

describe('stage and decision lines', () => {
  it.each([
    [{ stage: 'semantic', action: 'pass', score: 0.5, band: 'mid' }, 'Relevance · pass · 0.500 · mid'],
    [{ stage: 'semantic', action: 'pass' }, 'Relevance · pass'],
    [{ stage: 'semantic', action: 'pass', score: 0 }, 'Relevance · pass · 0.000'],
    [{ stage: 'rule', action: 'drop', band: 'low' }, 'Rules · drop · low'],
    [{ stage: 'custom_stage', action: 'skip' }, 'custom_stage · skip'],
  ])('%j reads %s', (stage, expected) => {
    expect(stageLine(stage, t)).toBe(expected);
  });

  const decision = (fields: Partial<GateDecisionRecord>): GateDecisionRecord => ({
    id: 'd',
    createdAt: '2026-12-16T08:00:00Z',
    finalAction: 'drop',
    ...fields,
  });

  it.each([
    [
      'last stage code',
      decision({
        stages: [
          { stage: 'bound_source', action: 'pass', reasonCode: 'bound_hit' },
          { stage: 'semantic', action: 'drop', reasonCode: 'semantic_low' },
        ],
      }),
      'Relevance too low — dropped',
    ],
    [
      'summary when the last stage has no code',
      decision({ summaryReason: 'non_primary', stages: [{ stage: 'rule', action: 'drop' }] }),
      'Not a primary source — dropped',
    ],
    ['summary without stages', decision({ summaryReason: 'event_signal' }), 'Event signal — instant alert'],
    [
      'last stage text with the summary code',
      decision({
        summaryReason: 'llm_drop',
        stages: [{ stage: 'llm', action: 'drop', reasonText: 'Celebrity gossip' }],
      }),
      'Celebrity gossip',
    ],
    ['nothing', decision({}), ''],
  ])('reason from the %s', (_name, record, expected) => {
    expect(decisionReason(record, t)).toBe(expected);
  });

  it.each([
    [{ failed: false, reason: 'On topic' }, 'LLM: On topic'],
    [
      { failed: true, reason: 'Rule outcome kept', promptHash: 'ab12' },
      'LLM (Fallback on failure): Rule outcome kept · #ab12',
    ],
  ])('judge line %j', (llm, expected) => {
    expect(llmLine(llm, t)).toBe(expected);
  });
});

describe('decision times and filters', () => {
  const now = Date.parse('2026-12-16T12:00:00Z');
  it.each([
    ['2026-12-16T01:02:03Z', 'Asia/Shanghai', true, '12/16 09:02:03'],
    ['2026-12-16T01:02:03Z', 'Asia/Shanghai', false, '12/16 09:02'],
    ['2025-12-31T23:59:59Z', 'UTC', true, '2025/12/31 23:59:59'],
    ['2025-12-31T23:59:59Z', 'UTC', false, '12/31 23:59'],
    ['not a time', 'UTC', true, '—'],
  ])('%s in %s (seconds %s) reads %s', (time, zone, seconds, expected) => {
    expect(decisionTime(time, zone, seconds, now)).toBe(expected);
  });

  it.each([
    ['wake', 'wake'],
    ['drop', 'drop'],
    ['all', 'all'],
    ['WAKE', 'all'],
    [null, 'all'],
  ])('filter %s is %s', (value, expected) => {
    expect(parseFilter(value)).toBe(expected);
  });
});

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { generateText, makeRng, isMeaningfulTopic, storyFromTopic, titleFromTopic } from './content.ts';
import { runGate, type GateInput } from './gate.ts';

const base: GateInput = {
  lang: 'en',
  bound: true,
  sourceKind: 'news',
  relevance: 0.8,
  contentRole: 'authored_text',
  noise: false,
  backfill: false,
  text: 'Trade Bureau announces new measures on export controls',
  title: 'Trade Bureau announces new measures on export controls',
  scope: { focus: [], exclude: [], notes: '' },
  judge: { quoteMaxLength: 4000, criteriaPrompt: '' },
  keywords: [],
  llmFails: false,
};

describe('the gate', () => {
  it('ends each kind of item with the action and reason code of the stage that decided', () => {
    const cases: Array<[string, Partial<GateInput>, 'wake' | 'drop', string, string[]]> = [
      ['strong item', {}, 'wake', 'llm_wake', ['bound_source', 'semantic', 'rule', 'admission', 'llm']],
      ['low relevance', { relevance: 0.3 }, 'drop', 'semantic_low', ['bound_source', 'semantic']],
      ['mid relevance', { relevance: 0.5 }, 'drop', 'semantic_mid', ['bound_source', 'semantic']],
      [
        'primary official source skips relevance',
        { relevance: 0.3, sourceKind: 'official' },
        'wake',
        'llm_wake',
        ['bound_source', 'semantic', 'rule', 'admission', 'llm'],
      ],
      [
        'default exclusion',
        { scope: { focus: [], exclude: ['EXPORT controls'], notes: '' } },
        'drop',
        'noisy_context',
        ['bound_source', 'semantic', 'rule'],
      ],
      ['repost', { contentRole: 'repost' }, 'drop', 'content_role_repost', ['bound_source', 'semantic', 'rule']],
      ['no event', { noise: true }, 'drop', 'no_event_signal', ['bound_source', 'semantic', 'rule']],
      [
        'related but not material',
        { relevance: 0.65 },
        'drop',
        'llm_drop',
        ['bound_source', 'semantic', 'rule', 'admission', 'llm'],
      ],
      [
        'focus term makes it material',
        { relevance: 0.65, scope: { focus: ['measures'], exclude: [], notes: '' } },
        'wake',
        'llm_wake',
        ['bound_source', 'semantic', 'rule', 'admission', 'llm'],
      ],
      [
        'judge failure keeps the rule outcome',
        { llmFails: true },
        'wake',
        'llm_failed_keep_wake',
        ['bound_source', 'semantic', 'rule', 'admission', 'llm'],
      ],
    ];
    for (const [name, change, action, reason, stages] of cases) {
      const outcome = runGate({ ...base, ...change });
      assert.equal(outcome.finalAction, action, name);
      assert.equal(outcome.summaryReason, reason, name);
      assert.deepEqual(
        outcome.stages.map((s) => s.stage),
        stages,
        name,
      );
      assert.equal(outcome.stages.at(-1)?.reasonCode, reason, name);
    }
  });

  it('records the relevance score and band, the rule reason and the prompt version', () => {
    const outcome = runGate({
      ...base,
      bound: false,
      relevance: 0.73456,
      keywords: ['export'],
      judge: { quoteMaxLength: 4000, criteriaPrompt: 'wake on official moves' },
    });
    assert.deepEqual(outcome.stages[0], { stage: 'bound_source', action: 'pass', reasonCode: 'bound_skip' });
    assert.equal(outcome.stages[1].score, 0.735);
    assert.equal(outcome.stages[1].band, 'high');
    assert.equal(outcome.ruleReason, 'keyword_hit');
    assert.match(String(outcome.llm?.promptHash), /^[0-9a-f]{8}$/);
    assert.equal(runGate({ ...base, backfill: true }).ruleReason, 'bootstrap_backfill');
  });
});

describe('understanding a topic', () => {
  it('tells meaningful topics from noise', () => {
    const meaningful = ['Battery recycling rules', '新能源汽车价格战', 'EU AI Act', 'Kimi release'];
    const meaningless = ['!!! ??? 1234', 'aaaa', 'x', '的', '12345678', '   '];
    for (const topic of meaningful) assert.equal(isMeaningfulTopic(topic), true, topic);
    for (const topic of meaningless) assert.equal(isMeaningfulTopic(topic), false, topic);
  });

  it('derives a title and vocabulary from the sentence', () => {
    assert.equal(titleFromTopic('  tracking   lithium prices. Also other stuff'), 'Tracking lithium prices');
    assert.equal([...titleFromTopic('长'.repeat(40))].length, 25);
    const story = storyFromTopic('Lithium prices and Albemarle supply deals');
    assert.equal(story.lang, 'en');
    assert.ok(story.keywords.some((k) => k.en === 'lithium'));
    assert.ok(story.entities.some((e) => e.en === 'Albemarle'));
    assert.equal(storyFromTopic('长三角低空经济与无人机物流').lang, 'zh');
  });

  it('writes English headlines that start with a capital when a name like "the ECB" opens them', () => {
    const story = {
      lang: 'en' as const,
      entities: [{ en: 'the ECB', zh: '欧洲央行' }],
      keywords: [{ en: 'rates', zh: '利率' }],
    };
    const rng = makeRng(7);
    for (const noise of [false, true]) {
      for (let round = 0; round < 100; round += 1) {
        const text = generateText(rng, story, noise);
        assert.match(text.en.title, /^[^a-z]/, text.en.title);
        assert.match(text.en.summary, /^[^a-z]/, text.en.summary);
      }
    }
  });
});

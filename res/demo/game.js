// Clicking a field, a building or the faction task opens its upgrade panel: first a cancel
// button, then the start button, which follows the upgrade link of the item.
'use strict';

function makeButton(text, href) {
  const button = document.createElement('a');
  button.className = 'send-btn5';
  button.href = href;
  button.textContent = text;
  return button;
}

function closeUpgradePanel() {
  const panel = document.getElementById('upgrade-panel');
  if (panel) panel.remove();
}

function openUpgradePanel(item) {
  closeUpgradePanel();
  const level = Number(item.dataset.level);
  const panel = document.createElement('div');
  panel.id = 'upgrade-panel';
  const caption = document.createElement('p');
  caption.textContent = `${item.dataset.name}：等级 ${level} → ${level + 1}`;
  const cancel = makeButton('取消', '#');
  cancel.addEventListener('click', (event) => {
    event.preventDefault();
    closeUpgradePanel();
  });
  const start = makeButton('开始升级', '/upgrade?item=' + encodeURIComponent(item.dataset.item));
  panel.append(caption, cancel, start);
  document.body.append(panel);
}

document.addEventListener('click', (event) => {
  const item = event.target.closest('[data-item]');
  if (!item) return;
  event.preventDefault();
  openUpgradePanel(item);
});
